# Writes OUTPUT, a C++ source holding the bytes of INPUT as the update
# package template (see PellarTemplateData.h).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Lines of 32 bytes keep the source readable to tools.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from the built update package template; do not edit.\n"
  "#include \"PellarTemplateData.h\"\n"
  "namespace {\nalignas(16) const unsigned char kBytes[] = {\n${bytes}\n};\n}\n"
  "std::span<const unsigned char> pellarTemplateBytes() { return {kBytes, ${size}}; }\n")
