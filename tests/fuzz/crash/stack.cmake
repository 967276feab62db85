# Arbitrary stacks and code for the stack walk, on a synthetic process.
brenvoll_fuzz(fuzz_stack_trace
  SOURCES stack/StackTraceFuzz.cpp ${PROJECT_SOURCE_DIR}/tests/crash/stack/SyntheticProcess.cpp
  DEPS brenvoll::crash)
target_include_directories(fuzz_stack_trace PRIVATE ${PROJECT_SOURCE_DIR}/tests/crash/stack)
