# Writes a C++ source that defines one NUL-terminated char array holding a
# file's bytes. Arguments: INPUT, OUTPUT, SYMBOL, NAMESPACE.
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "namespace ${NAMESPACE} {\n"
  "extern const char ${SYMBOL}[];\n"
  "const char ${SYMBOL}[] = {\n${bytes}0x00};\n"
  "}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
