# tallowick_embed_text(<target> <symbol> <file>)
# Compiles <file> into <target> as `extern const std::string_view <symbol>`, declared in
# the generated header named after the symbol in snake case, in the folder "embedded"
# (`#include "embedded/shell_world_script.h"` declares ShellWorldScript). The file is read
# at build time, so page scripts stay real files that a linter can read.
function(tallowick_embed_text target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  string(REGEX REPLACE "([a-z0-9])([A-Z])" "\\1_\\2" name "${symbol}")
  string(TOLOWER "${name}" name)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(out_cpp ${out_dir}/${name}.cpp)
  set(out_h ${out_dir}/${name}.h)
  add_custom_command(
    OUTPUT ${out_cpp} ${out_h}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DSYMBOL=${symbol} -DOUT_CPP=${out_cpp}
            -DOUT_H=${out_h} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out_cpp} ${out_h})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
