# The thread support's costs, against the C library's thread start in the same run.
brenvoll_bench(threads_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/threads/ThreadsBench.cpp DEPS brenvoll::crash)
