/*
 * Checks the Base64 encoder and multipart form bodies. The base64 helper also confirms that
 * base64EncodedLength predicts each encoding's size. The form tests check boundary format and
 * randomness, the exact bytes of a body with fields in name order, and a field whose value a
 * callback writes straight into the body.
 */
#include "platform/http/base64.h"
#include "platform/http/multipart_form.h"

#include <gtest/gtest.h>

#include <regex>

namespace webshell {
namespace {

// Each encoding is also compared with the predicted length, so a wrong length formula fails every
// Base64 test.
std::string base64(std::string_view bytes)
{
    std::string text;
    appendBase64(text, bytes);
    EXPECT_EQ(text.size(), base64EncodedLength(bytes.size()));
    return text;
}

TEST(Base64, EncodesTheStandardVectors)
{
    // Inputs of 1, 2 and 3 bytes give two "=", one "=" and no padding, and the binary row includes
    // a NUL byte.
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
        { std::string("\xff\xfe\xfd\x00", 4), "//79AA==" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(base64(bytes), text) << bytes;
}

TEST(Base64, StaysOnOneLineHoweverLong)
{
    const std::string text = base64(std::string(100'000, '\xfb'));
    // 100000 bytes are 33334 groups of three, the last one padded, so 33334 × 4 = 133336
    // characters. None of them is a line break.
    EXPECT_EQ(text.size(), 133'336u);
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
}

TEST(MultipartForm, BoundaryIsTwoRandomHexNumbers)
{
    const std::string first = randomMultipartBoundary();
    // "Boundary+" followed by 16 uppercase hex digits; a second call must give a different
    // boundary.
    EXPECT_TRUE(std::regex_match(first, std::regex("Boundary\\+[0-9A-F]{16}"))) << first;
    EXPECT_NE(first, randomMultipartBoundary());
}

TEST(MultipartForm, PartsFollowNameOrderToTheByte)
{
    const std::string value = "a value\r\nwith a line break";
    // The fields are given as zeta, alpha, empty, but the body lists them by name. A CRLF inside a
    // value is written unchanged, and an empty value leaves an empty line before the next
    // boundary.
    const HttpBody body
        = multipartFormBody({ MultipartFormField::text("zeta", "last"), MultipartFormField::text("alpha", value),
                                MultipartFormField::text("empty", "") },
            "Boundary+0000000A0000000B");
    EXPECT_EQ(body.contentType, "multipart/form-data; boundary=Boundary+0000000A0000000B");
    EXPECT_EQ(body.bytes,
        "--Boundary+0000000A0000000B\r\n"
        "Content-Disposition: form-data; name=\"alpha\"\r\n"
        "\r\n"
        "a value\r\nwith a line break\r\n"
        "--Boundary+0000000A0000000B\r\n"
        "Content-Disposition: form-data; name=\"empty\"\r\n"
        "\r\n"
        "\r\n"
        "--Boundary+0000000A0000000B\r\n"
        "Content-Disposition: form-data; name=\"zeta\"\r\n"
        "\r\n"
        "last\r\n"
        "--Boundary+0000000A0000000B--\r\n");
}

TEST(MultipartForm, WritesAValueStraightIntoTheBody)
{
    const std::string bytes(3000, 'x');
    // The field gives its name, the length its value will have, and a writer that appends the
    // value to the body.
    const HttpBody body = multipartFormBody(
        { { "img_path", base64EncodedLength(bytes.size()), [&](std::string& out) { appendBase64(out, bytes); } } },
        "B");
    EXPECT_EQ(body.bytes,
        "--B\r\nContent-Disposition: form-data; name=\"img_path\"\r\n\r\n" + base64(bytes) + "\r\n--B--\r\n");
}

} // namespace
} // namespace webshell
