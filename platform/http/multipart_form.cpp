/*
 * Builds a multipart/form-data body. The fields are sorted by name, and the exact byte count is
 * summed first so that the string is reserved once. Then each part's boundary line,
 * Content-Disposition header, blank line and value are appended, and the closing boundary ends the
 * body. Values reach the body only through each field's appendValue, which must append exactly
 * valueLength bytes for the reserved size to match.
 */
#include "platform/http/multipart_form.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

namespace webshell {

namespace {

constexpr std::string_view kCRLF = "\r\n";
constexpr std::string_view kDashes = "--";
constexpr std::string_view kDispositionStart = "Content-Disposition: form-data; name=\"";
constexpr std::string_view kDispositionEnd = "\"";

} // namespace

MultipartFormField MultipartFormField::text(std::string name, std::string_view value)
{
    // The lambda captures the view and not the text, so the caller's string must outlive
    // multipartFormBody; valueLength is its size in bytes.
    return { std::move(name), value.size(), [value](std::string& body) { body += value; } };
}

std::string randomMultipartBoundary()
{
    std::random_device device;
    std::uniform_int_distribution<std::uint32_t> distribution;
    const auto first = static_cast<unsigned long>(distribution(device));
    const auto second = static_cast<unsigned long>(distribution(device));
    // Room for "Boundary+" with its NUL (10 bytes) plus 16 hex digits, since each 32-bit value
    // prints as exactly eight digits.
    char text[sizeof("Boundary+") + 16];
    std::snprintf(text, sizeof text, "Boundary+%08lX%08lX", first, second);
    return text;
}

HttpBody multipartFormBody(std::vector<MultipartFormField> fields, const std::string& boundary)
{
    // Fields with equal names keep no defined order, as std::sort is not stable.
    std::sort(fields.begin(), fields.end(),
        [](const MultipartFormField& a, const MultipartFormField& b) { return a.name < b.name; });

    // Every part opens with "--boundary CRLF header CRLF CRLF" and closes with
    // CRLF; the body ends with "--boundary-- CRLF".
    const std::size_t boundaryLine = kDashes.size() + boundary.size() + kCRLF.size();
    // For example, boundary "B" gives boundaryLine 2 + 1 + 2 = 5, so an empty form is "--B--\r\n",
    // 7 bytes.
    std::size_t length = boundaryLine + kDashes.size();
    for (const auto& field : fields) {
        length += boundaryLine + kDispositionStart.size() + field.name.size() + kDispositionEnd.size()
            + 2 * kCRLF.size() + field.valueLength + kCRLF.size();
    }

    HttpBody body { "multipart/form-data; boundary=" + boundary, {} };
    std::string& bytes = body.bytes;
    bytes.reserve(length);
    for (const auto& field : fields) {
        ((bytes += kDashes) += boundary) += kCRLF;
        (((bytes += kDispositionStart) += field.name) += kDispositionEnd) += kCRLF;
        bytes += kCRLF;
        field.appendValue(bytes);
        bytes += kCRLF;
    }
    ((((bytes += kDashes) += boundary) += kDashes) += kCRLF);
    return body;
}

} // namespace webshell
