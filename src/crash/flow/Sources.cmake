# The handling flow: settings, the report file, the handling thread and the interception
# points that feed it.
set(flow_dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND crash_sources
  ${flow_dir}/CaughtException.cpp
  ${flow_dir}/CloseProgram_posix.cpp
  ${flow_dir}/ExceptionGuard_posix.cpp
  ${flow_dir}/ExceptionHandlers.cpp
  ${flow_dir}/ExceptionHistory.cpp
  ${flow_dir}/FaultSignals_posix.cpp
  ${flow_dir}/HandlingThread_posix.cpp
  ${flow_dir}/RaisedStack.cpp
  ${flow_dir}/Reporter.cpp
  ${flow_dir}/ReporterSettings.cpp
  ${flow_dir}/ReportException.cpp
  ${flow_dir}/ReportFile_posix.cpp
  ${flow_dir}/RuntimeErrors_posix.cpp
  ${flow_dir}/ThrowRecording_posix.cpp
)
list(APPEND crash_deps ${CMAKE_DL_LIBS} Threads::Threads)
# Shared libraries (Qt, the C++ library) must reach the program's raise routine first.
list(APPEND crash_link_options "LINKER:--export-dynamic-symbol=__cxa_throw")
