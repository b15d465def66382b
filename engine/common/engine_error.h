// Exceptions raised inside the engine. They never cross a library boundary:
// the exports and the console program catch them and turn them into the
// pending error (error_from_exception), whose message is the exception's
// own: what failed and why.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input/output failure of a file operation.
class IoError : public EngineError {
public:
    using EngineError::EngineError;
};

// A value outside the range its target can hold.
class RangeError : public EngineError {
public:
    using EngineError::EngineError;
};

}  // namespace engine
