/*
 * Looks up the login name for a uid with the reentrant password call and falls back to "user
 * <number>" when the lookup fails or gives an empty name.
 */
#include "user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace engine {

std::string user_name(uid_t uid) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return found->pw_name;
    return "user " + std::to_string(uid);
}

}  // namespace engine
