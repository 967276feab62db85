# The crash dialog's logic shared by the crashed process and the dialog helper: the
# messages between them, the layout and the rules of the dialog.
list(APPEND crash_sources
  ${CMAKE_CURRENT_LIST_DIR}/DialogProtocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogHelper_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunExceptionBox.cpp
)
