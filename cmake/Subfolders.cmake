# tallowick_add_subfolders([EXCEPT <folder>...]): adds every sub-folder of the current
# source folder that has a CMakeLists.txt, in name order, so a new test, benchmark or tool
# folder needs no edit elsewhere. The folders named after EXCEPT are left out.
function(tallowick_add_subfolders)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "EXCEPT")
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  if(arg_EXCEPT)
    list(REMOVE_ITEM dirs ${arg_EXCEPT})
  endif()
  foreach(dir ${dirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
