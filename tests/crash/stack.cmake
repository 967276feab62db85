# Stack walking: traces of synthetic stacks, of our own threads, and the call patterns.
brenvoll_test(StackSyntheticTest
  SOURCES stack/SyntheticProcess.cpp stack/SyntheticStackTest.cpp stack/CallPatternTest.cpp stack/ProgressTest.cpp
  DEPS brenvoll::crash)

# Our own frames are named through the map embedded after linking, as for the program.
add_library(stack_held_fault STATIC stack/HeldFault.cpp)
target_link_libraries(stack_held_fault PUBLIC brenvoll::crash)
target_include_directories(stack_held_fault PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/stack)
brenvoll_test(StackLiveTest SOURCES stack/LiveTraceTest.cpp stack/LiveFrames.cpp stack/DynamicExportsTest.cpp
                            stack/PageCachedReaderTest.cpp
              DEPS brenvoll::crash stack_held_fault Threads::Threads ${CMAKE_DL_LIBS})
set_source_files_properties(stack/LiveFrames.cpp PROPERTIES COMPILE_OPTIONS "-O2;-fno-sanitize=all")
brenvoll_embed_map(StackLiveTest)

# The gdb agreement: one subject built at -O2 with frame pointers and one without.
foreach(variant fp nofp)
  add_executable(gdb_subject_${variant} stack/gdb/GdbSubject.cpp)
  target_link_libraries(gdb_subject_${variant} PRIVATE stack_held_fault Threads::Threads)
  target_compile_options(gdb_subject_${variant} PRIVATE -O2 -g)
  set_target_properties(gdb_subject_${variant} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/stack)
  brenvoll_embed_map(gdb_subject_${variant})
endforeach()
target_compile_options(gdb_subject_nofp PRIVATE -fomit-frame-pointer)
brenvoll_test(StackGdbAgreementTest SOURCES stack/gdb/GdbAgreementTest.cpp)
add_dependencies(StackGdbAgreementTest gdb_subject_fp gdb_subject_nofp)
target_compile_definitions(StackGdbAgreementTest PRIVATE
  GDB_SUBJECT_FP="$<TARGET_FILE:gdb_subject_fp>" GDB_SUBJECT_NOFP="$<TARGET_FILE:gdb_subject_nofp>"
  GDB_FRAMES_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/stack/gdb/frames.py")
