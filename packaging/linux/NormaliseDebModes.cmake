# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS), on
# each of CPACK_PACKAGE_FILES. A .deb is an ar archive of three members
# (debian-binary, control.tar.*, data.tar.*), whose headers CPack writes with
# the modes of the files it made them from, and so with the umask of whoever
# runs cpack. Each member's mode is made 0644 here, as dpkg-deb writes it, in
# place: the header's mode field, 8 characters at its offset 40.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is not an ar archive")
  endif()
  set(mode_file "${deb}.mode")
  file(WRITE "${mode_file}" "100644  ")
  file(SIZE "${deb}" size)
  set(offset 8)
  while(offset LESS size)
    # name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n" 2
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT length MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at ${offset}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${offset} + 40")
      execute_process(COMMAND dd "of=${deb}" bs=1 seek=${at} conv=notrunc status=none INPUT_FILE "${mode_file}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # A member's data is padded to an even length.
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
  file(REMOVE "${mode_file}")
endforeach()
