#include "link_target.h"

#include "resolved_name.h"

namespace engine {

std::string LinkTarget::reason() const { return refusal_reason(error, refused_link, path, refused_owner); }

LinkTarget link_target(const std::string &name) {
    // The one walk of a name that a write makes (resolved_name.h), with the
    // same rule for every link met.
    const ResolvedName walked = resolve_name(name);
    if (walked.error != 0)
        return {.path = name,
                .error = walked.error,
                .refused_link = walked.refused_link,
                .refused_owner = walked.refused_owner};
    return {.path = walked.path()};
}

}  // namespace engine
