# The parsers of the report's system texts: os-release, /proc and /sys files.
brenvoll_fuzz(fuzz_report_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/report/ReportTextsFuzz.cpp DEPS brenvoll::crash)
