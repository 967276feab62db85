# The handling flow: settings, the report file.
brenvoll_test(flow_test
  SOURCES
    flow/ReporterSettingsTest.cpp
    flow/ReportFileTest.cpp
  DEPS brenvoll::crash)
