# Stack walking: the candidates of a stack, their links through the analysed code, the
# chosen chain and its naming; and the capture of a stack when an exception is raised.
list(APPEND crash_sources
  ${CMAKE_CURRENT_LIST_DIR}/CallPattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordedItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageCachedReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DynamicSymbols.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TraceCaches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StackTracer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollectItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Recursion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeepChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChainSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FinalOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComposeResult.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TraceStack_posix.cpp
)
