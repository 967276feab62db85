# Thread registry, thread interception, holding threads.
brenvoll_test(ThreadRegistryTest SOURCES threads/ThreadRegistryTest.cpp DEPS brenvoll::crash)
# Exported names let the test tell in which of its functions a creator address lies.
brenvoll_test(ThreadInterceptionTest SOURCES threads/ThreadInterceptionTest.cpp DEPS brenvoll::crash)
set_target_properties(ThreadInterceptionTest PROPERTIES ENABLE_EXPORTS ON)
