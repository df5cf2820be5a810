#pragma once
// A content fault: the scene content does not hold what a script relies on (an unset
// reference, an index past the end of an array or of a node's children, a missing
// component). The engine catches it at the boundary of every callback and logs it.
#include <stdexcept>
#include <string>

namespace engine {

class ContentFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void content_fault(const std::string& what) { throw ContentFault(what); }

}  // namespace engine
