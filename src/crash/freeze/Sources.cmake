# Freeze detection of the main thread.
list(APPEND crash_sources
  ${CMAKE_CURRENT_LIST_DIR}/FreezeWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FreezeControl.cpp
)
