# tallowick_build_paths(<target> <name> <path> [<name> <path> ...])
#
# Gives <target> the header "build_paths.h", which declares each <name> as a
# `const char* const` in namespace tallowick::build_paths, and one small generated source
# that defines them (generator expressions allowed in <path>).
#
# The paths are not -D settings: an absolute path in a source's compile command makes the
# compiler cache miss for that source in every new clone of the tree, and the sources that
# read test data are among the slowest to compile. Here only the small generated source
# differs between clones.
function(tallowick_build_paths target)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths")
  set(header "#pragma once\n\n// Paths of this source and build tree (build_paths.cpp, generated).\n")
  string(APPEND header "namespace tallowick::build_paths {\n")
  set(source "#include \"build_paths.h\"\n\nnamespace tallowick::build_paths {\n")
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "tallowick_build_paths(${target}): give names and paths in pairs")
  endif()
  while(pairs)
    list(POP_FRONT pairs name path)
    string(APPEND header "extern const char* const ${name};\n")
    string(APPEND source "const char* const ${name} = \"${path}\";\n")
  endwhile()
  string(APPEND header "}  // namespace tallowick::build_paths\n")
  string(APPEND source "}  // namespace tallowick::build_paths\n")
  # The header is the same in every tree; written only when it changes, so that the
  # sources that include it are not rebuilt at each configure.
  file(CONFIGURE OUTPUT "${dir}/build_paths.h" CONTENT "${header}" @ONLY)
  file(GENERATE OUTPUT "${dir}/build_paths.cpp" CONTENT "${source}")
  target_sources(${target} PRIVATE "${dir}/build_paths.cpp")
  target_include_directories(${target} PRIVATE "${dir}")
endfunction()
