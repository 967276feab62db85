# The Qt side of the thread support: thread objects, hold points, the message window.
# The test program carries a symbol map beside it, as the program does, so that its own
# threads count as the program's when threads are held.
brenvoll_test(QtBridgeTest
  SOURCES qtbridge/QtBridgeTestMain.cpp qtbridge/QtThreadsTest.cpp qtbridge/MainThreadCallsTest.cpp
  DEPS brenvoll::crash_qt)
add_custom_command(TARGET QtBridgeTest POST_BUILD
  COMMAND fbxmap write $<TARGET_FILE:QtBridgeTest> $<TARGET_FILE_DIR:QtBridgeTest>/QtBridgeTest.fbx
  VERBATIM)
add_dependencies(QtBridgeTest fbxmap)
