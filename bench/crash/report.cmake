# A live trace of every thread of a waiting program of ours: fbxtrace against eu-stack and
# gdb on the same process in the same run.
brenvoll_bench(report_trace_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/TraceBench.cpp)
if(TARGET report_trace_bench)
  add_dependencies(report_trace_bench report_trace_target fbxtrace)
  target_compile_definitions(report_trace_bench PRIVATE
    REPORT_TRACE_TARGET="$<TARGET_FILE:report_trace_target>"
    FBXTRACE="$<TARGET_FILE:fbxtrace>")
endif()
