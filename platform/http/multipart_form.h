#pragma once

#include "platform/http/http_session.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webshell {

// One text field of a multipart form. Its value is written straight into the
// body by appendValue, which appends exactly valueLength bytes, so that a
// large value is never held twice.
struct MultipartFormField {
    std::string name;
    std::size_t valueLength = 0;
    std::function<void(std::string& body)> appendValue;

    // A field whose value the caller keeps alive until the body is built.
    static MultipartFormField text(std::string name, std::string_view value);
};

// "Boundary+" and two random 32-bit numbers as eight upper-case hexadecimal
// digits each; a new one for every form.
std::string randomMultipartBoundary();

// A multipart/form-data body: the parts in ascending order of their names,
// each with only its Content-Disposition line, then the closing boundary.
// The body is allocated once at its exact size.
HttpBody multipartFormBody(std::vector<MultipartFormField> fields, const std::string& boundary);

} // namespace webshell
