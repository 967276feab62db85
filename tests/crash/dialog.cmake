# Crash dialog: layout, rules and messages (plain), the dialog window (Qt).
brenvoll_test(CrashDialogLogicTest
  SOURCES dialog/DialogLayoutTest.cpp dialog/DialogRulesTest.cpp dialog/DialogProtocolTest.cpp
  DEPS brenvoll::crash)
brenvoll_test(CrashDialogWindowTest QT SOURCES dialog/ExceptionBoxTest.cpp dialog/HelperSessionTest.cpp
  DEPS brenvoll::crashdialog Qt6::Test)
brenvoll_test(CrashDialogHelperTest SOURCES dialog/HelperProcessTest.cpp DEPS brenvoll::crash)
target_compile_definitions(CrashDialogHelperTest PRIVATE
  FAULTBOX_DIALOG="$<TARGET_FILE:FaultboxDialog>")
add_dependencies(CrashDialogHelperTest FaultboxDialog crash_test_dialog_helper)

# Not a test: writes the README's screenshots of the crash dialog (run it under xvfb-run).
add_executable(crashdialog_screenshots dialog/DialogScreenshots.cpp)
target_link_libraries(crashdialog_screenshots PRIVATE brenvoll::crashdialog)
set_target_properties(crashdialog_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The test programs with the reporter in build/tests look for their dialog helper beside them.
add_custom_target(crash_test_dialog_helper
  COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:FaultboxDialog>
          ${CMAKE_BINARY_DIR}/tests/FaultboxDialog
  DEPENDS FaultboxDialog)
