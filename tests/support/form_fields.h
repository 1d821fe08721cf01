/*
 * Parses a multipart/form-data body back into name and value pairs so tests can check the fields a
 * request sent.
 */
#pragma once

#include "platform/http/http_session.h"

#include <map>
#include <string>

namespace webshell::testing {

// The text fields of a multipart/form-data body whose parts carry only a
// Content-Disposition line; empty when the body does not have that form.
inline std::map<std::string, std::string> formFields(const HttpBody& body)
{
    const std::string marker = "boundary=";
    const auto at = body.contentType.find(marker);
    if (at == std::string::npos)
        return {};
    // The boundary is everything after "boundary=", so with "multipart/form-data; boundary=B" each
    // part opens with --B and a CRLF.
    const std::string delimiter = "--" + body.contentType.substr(at + marker.size());
    const std::string header = "Content-Disposition: form-data; name=\"";

    std::map<std::string, std::string> fields;
    std::size_t position = 0;
    while (body.bytes.compare(position, delimiter.size() + 2, delimiter + "\r\n") == 0) {
        position += delimiter.size() + 2;
        if (body.bytes.compare(position, header.size(), header) != 0)
            return {};
        const auto nameEnd = body.bytes.find("\"\r\n\r\n", position + header.size());
        const auto valueEnd = body.bytes.find("\r\n" + delimiter, nameEnd);
        if (nameEnd == std::string::npos || valueEnd == std::string::npos)
            return {};
        const std::string name = body.bytes.substr(position + header.size(), nameEnd - position - header.size());
        // The value starts five bytes on, past the quote and the blank line; for name="a", a blank
        // line, 1, CRLF and --B, field a gets "1" and position lands on --B.
        fields[name] = body.bytes.substr(nameEnd + 5, valueEnd - nameEnd - 5);
        position = valueEnd + 2;
    }
    // The rest must be exactly the closing delimiter, --B-- and a CRLF; an empty body fails here
    // too.
    if (body.bytes.compare(position, std::string::npos, delimiter + "--\r\n") != 0)
        return {};
    return fields;
}

} // namespace webshell::testing
