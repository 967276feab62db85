# Restart and close: a probe program restarts itself under a runner that collects the
# exit codes of every generation.
add_executable(RestartProbe restart/RestartProbe.cpp)
target_link_libraries(RestartProbe PRIVATE brenvoll::crash Qt6::Widgets)
set_target_properties(RestartProbe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
brenvoll_test(CrashRestartTest SOURCES restart/RestartTest.cpp DEPS brenvoll::crash)
target_compile_definitions(CrashRestartTest PRIVATE PROBE_PROGRAM="$<TARGET_FILE:RestartProbe>")
add_dependencies(CrashRestartTest RestartProbe)
