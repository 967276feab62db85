// The thread support is installed the way the program installs it: before the
// application object exists, which then gets its message window and hold point.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "crash/qtbridge/QtThreadSupport.h"
#include "crash/threads/ThreadInterception.h"
#include "crash/threads/ThreadRegistry.h"

int main(int argc, char** argv) {
  OpenThreadRegistry();
  InstallThreadInterception();
  InstallQtThreadSupport();
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  RemoveQtThreadSupport();
  RemoveThreadInterception();
  CloseThreadRegistry();
  return result;
}
