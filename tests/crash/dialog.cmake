# Crash dialog: layout, rules and messages (plain), the dialog window (Qt).
brenvoll_test(CrashDialogLogicTest
  SOURCES dialog/DialogLayoutTest.cpp dialog/DialogRulesTest.cpp dialog/DialogProtocolTest.cpp
  DEPS brenvoll::crash)
