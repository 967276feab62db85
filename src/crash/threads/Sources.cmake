# Thread registry, thread interception (the program's own pthread_create), holding threads.
list(APPEND crash_sources
  ${CMAKE_CURRENT_LIST_DIR}/AlternateStack_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessThreads_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryBlock_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadHold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadInterception_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ThreadRegistry.cpp
)
list(APPEND crash_deps Threads::Threads ${CMAKE_DL_LIBS})
# Shared libraries (Qt, the C++ library) must find the program's pthread_create first.
list(APPEND crash_link_options
  "LINKER:--export-dynamic-symbol=pthread_create"
  "LINKER:--export-dynamic-symbol=pthread_setname_np")
