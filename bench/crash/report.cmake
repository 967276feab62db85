# A live trace of every thread of the idle program: fbxtrace against eu-stack and gdb on
# the same process in the same run.
brenvoll_bench(report_trace_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/TraceBench.cpp)
if(TARGET report_trace_bench)
  add_dependencies(report_trace_bench BrenvollAdmin_map fbxtrace)
  target_compile_definitions(report_trace_bench PRIVATE
    BRENVOLL_ADMIN="${BRENVOLL_APP_DIR}/BrenvollAdmin"
    FBXTRACE="$<TARGET_FILE:fbxtrace>")
endif()
