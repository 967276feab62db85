# Stack walking: a 1 MB, 200-frame stack traced by TraceStack (cold and warm) and by
# eu-stack (elfutils) in the same run. The benchmark names its own frames through the map
# embedded after linking.
brenvoll_bench(StackBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/stack/StackBench.cpp DEPS brenvoll::crash)
if(TARGET StackBench)
  brenvoll_embed_map(StackBench)
endif()
