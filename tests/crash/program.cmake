# The program's side of the reporter: the application's filter.
brenvoll_test(crash_program_test
  SOURCES program/ExceptionFilterTest.cpp
  DEPS brenvoll::crash_program)
