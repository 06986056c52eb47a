# The libraries the command line needs, as its dynamic section names them
# (readelf -d): none of Qt, and so none of ICU, which Qt Core brings. A server
# without a desktop installs the command line without either.
#   cmake -DREADELF=<readelf> -DPROGRAM=<velmora7-import-cli> -P check-cli-libraries.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed: ${errors}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(libraries)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]*)\\]$" "\\1" library "${entry}")
  list(APPEND libraries ${library})
endforeach()
if(NOT libraries)
  message(FATAL_ERROR "${PROGRAM} names no library it needs: is it a dynamically linked program?\n${dynamic}")
endif()
message(STATUS "needed: ${libraries}")
foreach(library IN LISTS libraries)
  if(library MATCHES "^lib(Qt|icu)")
    message(FATAL_ERROR "the command line needs ${library}; it must need no Qt library (needed: ${libraries})")
  endif()
endforeach()
