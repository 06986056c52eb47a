# Makes the command line's manual page: the configured page (IN) with the line
# that stands for the table of kinds replaced by the rows the program KINDS
# writes from the run table, into OUT.
#   cmake -DKINDS=<velmora-man-page-kinds> -DIN=<page> -DOUT=<page> -P ManPage.cmake
execute_process(COMMAND ${KINDS} OUTPUT_VARIABLE rows RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR rows STREQUAL "")
  message(FATAL_ERROR "${KINDS} wrote no kinds (status ${status})")
endif()
file(READ ${IN} page)
set(marker ".\\\" The kinds of the run table, one row each, written here when the page is made.\n")
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${IN} has no line for the table of kinds")
endif()
string(REPLACE "${marker}" "${rows}" page "${page}")
file(WRITE ${OUT}.new "${page}")
file(RENAME ${OUT}.new ${OUT})
