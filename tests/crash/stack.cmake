# Stack walking: traces of synthetic stacks, of our own threads, and the call patterns.
brenvoll_test(StackSyntheticTest
  SOURCES stack/SyntheticProcess.cpp stack/SyntheticStackTest.cpp stack/CallPatternTest.cpp
  DEPS brenvoll::crash)

# Our own frames are named through the map that fbxmap embeds after linking, as the build
# does for the program.
function(stack_embed_map target)
  add_dependencies(${target} fbxmap)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND fbxmap write $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.fbx
    COMMAND ${CMAKE_OBJCOPY} --remove-section .fbx.EXCEPT --add-section .fbx.EXCEPT=$<TARGET_FILE:${target}>.fbx
            $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E remove $<TARGET_FILE:${target}>.fbx
    VERBATIM)
endfunction()

brenvoll_test(StackLiveTest SOURCES stack/LiveTraceTest.cpp stack/LiveFrames.cpp DEPS brenvoll::crash Threads::Threads)
set_source_files_properties(stack/LiveFrames.cpp PROPERTIES COMPILE_OPTIONS "-O2;-fno-sanitize=all")
stack_embed_map(StackLiveTest)
