# Freeze detection against a fake main thread.
brenvoll_test(CrashFreezeWatcherTest SOURCES freeze/FreezeWatcherTest.cpp
  DEPS brenvoll::crash Threads::Threads)

# The watcher in a Qt program with the reporter; its dialog helper beside it, where the
# reporter looks for it.
add_executable(FreezeProgram freeze/FreezeProgram.cpp)
target_link_libraries(FreezeProgram PRIVATE brenvoll::crash_qt Qt6::Core)
set_target_properties(FreezeProgram PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_custom_command(TARGET FreezeProgram POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:FaultboxDialog>
          ${CMAKE_BINARY_DIR}/tests/FaultboxDialog)
add_dependencies(FreezeProgram FaultboxDialog)
brenvoll_test(CrashFreezeProgramTest SOURCES freeze/FreezeProgramTest.cpp)
target_compile_definitions(CrashFreezeProgramTest PRIVATE FREEZE_PROGRAM="$<TARGET_FILE:FreezeProgram>")
add_dependencies(CrashFreezeProgramTest FreezeProgram)
