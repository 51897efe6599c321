#pragma once
// The one error every model-file read raises: a read past the end, a count that cannot fit in the
// bytes left, an index outside its array, or a damaged compressed block. A read that raises it
// leaves the caller's model untouched.
#include <stdexcept>
#include <string>

namespace XFILE {

class XFileReadError : public std::runtime_error {
public:
    explicit XFileReadError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace XFILE
