# Stack walking: traces of synthetic stacks, of our own threads, and the call patterns.
brenvoll_test(StackSyntheticTest
  SOURCES stack/SyntheticProcess.cpp stack/SyntheticStackTest.cpp stack/CallPatternTest.cpp
  DEPS brenvoll::crash)
