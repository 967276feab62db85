# Restart and close: programs that restart themselves, run under a runner that collects
# the exit codes of every generation (restart/Generations.h).
add_library(crash_generations STATIC restart/Generations.cpp)
target_link_libraries(crash_generations PUBLIC brenvoll::testsupport)
target_include_directories(crash_generations PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

add_executable(RestartProbe restart/RestartProbe.cpp)
target_link_libraries(RestartProbe PRIVATE brenvoll::crash Qt6::Widgets)
set_target_properties(RestartProbe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
brenvoll_test(CrashRestartTest SOURCES restart/RestartTest.cpp DEPS brenvoll::crash crash_generations)
target_compile_definitions(CrashRestartTest PRIVATE PROBE_PROGRAM="$<TARGET_FILE:RestartProbe>")
add_dependencies(CrashRestartTest RestartProbe)

# Crashing Qt programs with the whole flow: one of ours that faults at every start (its
# dialog helper is linked beside it) and fbxcrashtest (the tool's folder adds the
# dependency, tools come after the tests).
add_executable(CrashProgram restart/CrashProgram.cpp)
target_link_libraries(CrashProgram PRIVATE brenvoll::crash_qt Qt6::Widgets)
set_target_properties(CrashProgram PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(CrashProgram crash_test_dialog_helper)
brenvoll_test(CrashProgramRestartTest SOURCES restart/CrashRestartTest.cpp DEPS crash_generations)
target_compile_definitions(CrashProgramRestartTest PRIVATE
  CRASH_PROGRAM="$<TARGET_FILE:CrashProgram>" FBXCRASHTEST="${CMAKE_BINARY_DIR}/bin/fbxcrashtest")
add_dependencies(CrashProgramRestartTest CrashProgram)
