# The dialog helper FaultboxDialog: the crash dialog's windows in a library of their own
# (tested without the program), the button images as resources, and the program.
brenvoll_library(crashdialog QT SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BoxPushButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ButtonImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExceptionBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelperSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgressWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportActions.cpp
  DEPS brenvoll::crash brenvoll::shell Qt6::Widgets Qt6::PrintSupport)
file(GLOB fxi_images ${CMAKE_CURRENT_LIST_DIR}/images/FXI*.bmp)
qt_add_resources(brenvoll_crashdialog fxi PREFIX /fxi BASE ${CMAKE_CURRENT_LIST_DIR}/images
                 FILES ${fxi_images})

add_executable(FaultboxDialog ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(FaultboxDialog PRIVATE brenvoll::crashdialog)
