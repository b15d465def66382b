// Exceptions raised inside the engine. They never cross a library boundary:
// the exports and the console program catch them and turn them into the
// pending error (error_from_exception).
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
public:
    EngineError(const char *kind, const std::string &message, const void *address)
        : std::runtime_error(message), kind_(kind), address_(address) {}
    const char *kind() const { return kind_; }
    const void *address() const { return address_; }

private:
    const char *kind_;
    const void *address_;
};

// An input/output failure of a file operation.
class IoError : public EngineError {
public:
    explicit IoError(const std::string &message, const void *address = __builtin_return_address(0))
        : EngineError("InOutError", message, address) {}
};

// A value outside the range its target can hold.
class RangeError : public EngineError {
public:
    explicit RangeError(const std::string &message, const void *address = __builtin_return_address(0))
        : EngineError("RangeError", message, address) {}
};

}  // namespace engine
