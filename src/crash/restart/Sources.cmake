# Restart of the program after a crash and the new instance's wait for the old one.
list(APPEND crash_sources
  ${CMAKE_CURRENT_LIST_DIR}/Restart_posix.cpp
)
