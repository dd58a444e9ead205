# Read by cpack before it builds a package. The Debian package's Depends
# are the libraries dpkg-shlibdeps reads from the programs (cpack finds the
# programs among the files with file), and the ones named beside them: a
# package built without these tools would install and then fail to start,
# so none is built.
cmake_policy(SET CMP0109 NEW)
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(tool dpkg-shlibdeps file)
    string(MAKE_C_IDENTIFIER "VTX_TOOL_${tool}" found)
    find_program(${found} ${tool})
    if(NOT ${found})
      message(FATAL_ERROR "${tool} (make package installs it) is needed to declare the libraries the programs use")
    endif()
  endforeach()
endif()
