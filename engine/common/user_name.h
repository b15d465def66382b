// The name of a user, for messages that say whose file is in the way.
#pragma once

#include <sys/types.h>

#include <string>

namespace engine {

// The user's login name ("mallory"), or "user <number>" when the system
// knows no name for the number.
std::string user_name(uid_t uid);

}  // namespace engine
