#pragma once
// What the thread tests look up about threads and code addresses.
#include <dlfcn.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>

// A thread id as titles show it: "$1a4".
inline std::string HexId(pid_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "$%x", static_cast<unsigned>(id));
  return text;
}

// The file of the loaded module that holds address ("" when none does).
inline std::string FileOf(std::uintptr_t address) {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(address), &info) && info.dli_fname ? info.dli_fname : "";
}

// The exported function that holds address ("" when there is none).
inline std::string FunctionOf(std::uintptr_t address) {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname ? info.dli_sname : "";
}
