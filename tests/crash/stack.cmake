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

# The gdb agreement: one subject built at -O2 with frame pointers and one without.
foreach(variant fp nofp)
  add_executable(gdb_subject_${variant} stack/gdb/GdbSubject.cpp)
  target_link_libraries(gdb_subject_${variant} PRIVATE brenvoll::crash Threads::Threads)
  target_compile_options(gdb_subject_${variant} PRIVATE -O2 -g)
  set_target_properties(gdb_subject_${variant} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/stack)
  stack_embed_map(gdb_subject_${variant})
endforeach()
target_compile_options(gdb_subject_nofp PRIVATE -fomit-frame-pointer)
brenvoll_test(StackGdbAgreementTest SOURCES stack/gdb/GdbAgreementTest.cpp)
add_dependencies(StackGdbAgreementTest gdb_subject_fp gdb_subject_nofp)
target_compile_definitions(StackGdbAgreementTest PRIVATE
  GDB_SUBJECT_FP="$<TARGET_FILE:gdb_subject_fp>" GDB_SUBJECT_NOFP="$<TARGET_FILE:gdb_subject_nofp>"
  GDB_FRAMES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/stack/gdb/frames.py")
