# Freeze detection against a fake main thread.
brenvoll_test(CrashFreezeWatcherTest SOURCES freeze/FreezeWatcherTest.cpp
  DEPS brenvoll::crash Threads::Threads)
