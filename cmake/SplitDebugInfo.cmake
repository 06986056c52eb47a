# The shipped Windows programs are stripped once they are linked; their debugging
# information stays beside them in the build folder, for the analysis of a crash,
# and is not shipped: <program>.exe keeps only a link to <program>.debug (its name
# and checksum, .gnu_debuglink), by which gdb finds that file next to it.
#   velmora_split_debug_info(target)
function(velmora_split_debug_info target)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    message(FATAL_ERROR "objcopy and strip of the toolchain are needed to strip ${target}")
  endif()
  set(program $<TARGET_FILE_NAME:${target}>)
  set(debug $<TARGET_FILE_BASE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${program} ${debug}
                     COMMAND ${CMAKE_STRIP} --strip-all ${program}
                     COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug} ${program}
                     WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
                     COMMENT "Debugging information of ${target} apart, the program stripped"
                     VERBATIM)
endfunction()
