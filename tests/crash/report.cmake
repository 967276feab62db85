# The crash report: formats, header, system texts, module and hardware lists.
brenvoll_test(ReportTest
  SOURCES
    report/ReportFormatTest.cpp
    report/ExceptionTextTest.cpp
    report/SystemTextsTest.cpp
    report/ReportHeaderTest.cpp
    report/ListsTest.cpp
    report/HeaderSourcesTest.cpp
    report/ComposeReportTest.cpp
    report/ThreadCaptureTest.cpp
  DEPS brenvoll::crash Threads::Threads)
