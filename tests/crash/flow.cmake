# The handling flow: settings, the report file, the history's conditions, handler passes
# and requests through the handling thread.
brenvoll_test(flow_test
  SOURCES
    flow/ExceptionHandlersTest.cpp
    flow/ExceptionHistoryTest.cpp
    flow/HandlingFlowTest.cpp
    flow/ReporterSettingsTest.cpp
    flow/ReportFileTest.cpp
  DEPS brenvoll::crash)

# fbxcrashtest in child processes: every fault on every kind of thread (the tool's
# folder adds the dependency, tools come after the tests).
brenvoll_test(flow_crash_test
  SOURCES
    flow/CrashTestMatrixTest.cpp
    flow/ChildRun.cpp
  DEPS brenvoll::base)
target_compile_definitions(flow_crash_test PRIVATE FBXCRASHTEST="${CMAKE_BINARY_DIR}/bin/fbxcrashtest")
