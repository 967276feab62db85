# Crash dialog: the helper's input stream.
brenvoll_fuzz(fuzz_helper_messages SOURCES dialog/HelperMessagesFuzz.cpp DEPS brenvoll::crash)
