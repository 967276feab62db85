# Freeze detection against a fake main thread.
brenvoll_test(CrashFreezeWatcherTest SOURCES freeze/FreezeWatcherTest.cpp
  DEPS brenvoll::crash Threads::Threads)

# The watcher in a Qt program with the reporter (its dialog helper beside it, where the
# reporter looks for it), and in fbxcrashtest (the tool's folder adds that dependency).
add_executable(FreezeProgram freeze/FreezeProgram.cpp)
target_link_libraries(FreezeProgram PRIVATE brenvoll::crash_qt Qt6::Core)
set_target_properties(FreezeProgram PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(FreezeProgram crash_test_dialog_helper)
brenvoll_test(CrashFreezeProgramTest SOURCES freeze/FreezeProgramTest.cpp)
target_compile_definitions(CrashFreezeProgramTest PRIVATE FREEZE_PROGRAM="$<TARGET_FILE:FreezeProgram>"
  FBXCRASHTEST="${CMAKE_BINARY_DIR}/bin/fbxcrashtest")
add_dependencies(CrashFreezeProgramTest FreezeProgram)
