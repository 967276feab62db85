# The handling flow: settings, the report file, the handling thread and the interception
# points that feed it.
set(flow_dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND crash_sources
  ${flow_dir}/ReporterSettings.cpp
  ${flow_dir}/ReportFile.cpp
)
