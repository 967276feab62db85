# The crash report: formats, header, system texts, module and hardware lists.
brenvoll_test(ReportTest
  SOURCES
    report/ReportFormatTest.cpp
    report/ExceptionTextTest.cpp
    report/SystemTextsTest.cpp
    report/ReportHeaderTest.cpp
    report/ListsTest.cpp
    report/HeaderSourcesTest.cpp
    report/ComposeReportTest.cpp
    report/ThreadCaptureTest.cpp
  DEPS brenvoll::crash Threads::Threads)

# A program of ours with its map embedded, traced and crashed by the tests below.
add_executable(report_trace_target report/TraceTarget.cpp)
target_link_libraries(report_trace_target PRIVATE brenvoll::crash)
set_target_properties(report_trace_target PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_custom_command(TARGET report_trace_target POST_BUILD
  COMMAND fbxmap write $<TARGET_FILE:report_trace_target> $<TARGET_FILE:report_trace_target>.fbx
  COMMAND ${CMAKE_OBJCOPY} --add-section .fbx.EXCEPT=$<TARGET_FILE:report_trace_target>.fbx
          $<TARGET_FILE:report_trace_target>
  COMMAND ${CMAKE_COMMAND} -E remove $<TARGET_FILE:report_trace_target>.fbx
  VERBATIM)
add_dependencies(report_trace_target fbxmap)

brenvoll_test(TraceToolTest SOURCES report/TraceToolTest.cpp)
target_include_directories(TraceToolTest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_dependencies(TraceToolTest report_trace_target fbxtrace)
target_compile_definitions(TraceToolTest PRIVATE
  REPORT_TRACE_TARGET="$<TARGET_FILE:report_trace_target>"
  FBXTRACE="$<TARGET_FILE:fbxtrace>")

# fbxcrashtest's whole reports and a live trace of BrenvollAdmin, in child processes
# (the programs come from the application and tool folders, configured after this one).
brenvoll_test(report_program_test SOURCES report/ProgramReportTest.cpp flow/ChildRun.cpp DEPS brenvoll::base)
target_include_directories(report_program_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(report_program_test PRIVATE
  FBXCRASHTEST="${CMAKE_BINARY_DIR}/bin/fbxcrashtest"
  BRENVOLL_ADMIN="${BRENVOLL_APP_DIR}/BrenvollAdmin"
  FBXTRACE="$<TARGET_FILE:fbxtrace>")
add_dependencies(report_program_test fbxtrace fbxcrashtest_map BrenvollAdmin_map)
