# Thread registry, thread interception, holding threads.
brenvoll_test(ThreadRegistryTest SOURCES threads/ThreadRegistryTest.cpp DEPS brenvoll::crash)
