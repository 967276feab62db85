# From a fault to the crash dialog's first paint, against a minimal Qt program's start to
# its first paint. The faulting program finds its dialog helper beside it, so both live
# in build/tools/crashdialog: the helper there is the real session that also reports
# its first paint.
set(crashdialog_probe_dir ${CMAKE_BINARY_DIR}/tools/crashdialog)
add_executable(crashdialog_FaultProbe dialog/FaultProbe.cpp)
target_link_libraries(crashdialog_FaultProbe PRIVATE brenvoll::crash_qt Qt6::Widgets)
add_executable(crashdialog_DialogProbe dialog/DialogProbe.cpp
               ${PROJECT_SOURCE_DIR}/bench/app/FirstShownReport.cpp)
target_include_directories(crashdialog_DialogProbe PRIVATE ${PROJECT_SOURCE_DIR}/bench/app)
target_link_libraries(crashdialog_DialogProbe PRIVATE brenvoll::crashdialog)
set_target_properties(crashdialog_FaultProbe PROPERTIES OUTPUT_NAME FaultProbe
                      RUNTIME_OUTPUT_DIRECTORY ${crashdialog_probe_dir})
set_target_properties(crashdialog_DialogProbe PROPERTIES OUTPUT_NAME FaultboxDialog
                      RUNTIME_OUTPUT_DIRECTORY ${crashdialog_probe_dir})

brenvoll_bench(crashdialog_bench SOURCES dialog/FaultToDialogBench.cpp
               ${PROJECT_SOURCE_DIR}/bench/app/ProbeRun.cpp)
if(TARGET crashdialog_bench)
  target_include_directories(crashdialog_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench/app)
  # The peer is the start-up benchmark's empty window (bench/app).
  add_dependencies(crashdialog_bench crashdialog_FaultProbe crashdialog_DialogProbe
                   app_EmptyWindowProbe)
  target_compile_definitions(crashdialog_bench PRIVATE BRENVOLL_TOOLS_DIR="${CMAKE_BINARY_DIR}/tools/")
endif()
