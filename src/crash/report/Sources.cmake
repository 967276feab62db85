# The crash report: header facts, number formats, module and hardware lists, thread
# blocks and the composition of the whole report.
set(report_dir ${CMAKE_CURRENT_LIST_DIR})
list(APPEND crash_sources
  ${report_dir}/ComposeReport.cpp
  ${report_dir}/DecimalSeparator_posix.cpp
  ${report_dir}/ExceptionText.cpp
  ${report_dir}/HardwareList.cpp
  ${report_dir}/HardwareScan_posix.cpp
  ${report_dir}/HeaderSources_posix.cpp
  ${report_dir}/LoadedModules_posix.cpp
  ${report_dir}/ModuleList.cpp
  ${report_dir}/ProcessReport.cpp
  ${report_dir}/ReportFormat.cpp
  ${report_dir}/ReportHeader.cpp
  ${report_dir}/SystemTexts.cpp
  ${report_dir}/ThreadCapture_posix.cpp
  ${report_dir}/TraceProcess_posix.cpp
)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
list(APPEND crash_deps PkgConfig::LIBUDEV)
# Another process reaches the trace entry by name.
list(APPEND crash_link_options "LINKER:--export-dynamic-symbol=fbxTraceProcess")
