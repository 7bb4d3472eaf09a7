# Script mode: writes INPUT as a byte array constant into OUT_CPP, declared in OUT_H.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUT_H} "#pragma once\n#include <string_view>\nextern const std::string_view ${SYMBOL};\n")
get_filename_component(header ${OUT_H} NAME)
file(WRITE ${OUT_CPP} "#include \"${header}\"\nstatic constexpr char ${SYMBOL}_bytes[] = {${bytes}'\\0'};\nconst std::string_view ${SYMBOL}{${SYMBOL}_bytes, ${size}};\n")
