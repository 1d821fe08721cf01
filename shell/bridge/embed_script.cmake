# Turns a text file into a C++ source that defines a function returning the
# text: cmake -DINPUT=<file> -DOUTPUT=<source> -DFUNCTION=<name> -DHEADER=<include> -P embed_script.cmake
# The bytes are written as numbers, so no character of the text needs quoting.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"${HEADER}\"

namespace webshell {

namespace {

constexpr char kText[] = {${bytes}'\\0'};

}  // namespace

std::string_view ${FUNCTION}()
{
    return {kText, sizeof(kText) - 1};
}

}  // namespace webshell
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
