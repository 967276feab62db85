#pragma once
// The report's module list: every loaded ELF object with its base address, file name,
// shared-object version and folder, in columns. Not for a signal handler.
#include <cstdint>
#include <string>
#include <vector>

struct TLoadedModule {
  uintptr_t base = 0;
  std::string path;  // the file with symbolic links resolved
};

// The loaded objects in the dynamic linker's order (the program first). Asks the
// dynamic linker and resolves links; reads no files.
std::vector<TLoadedModule> ListLoadedModules();

// "modules:" and one line per module: base as (at least) 8 hex digits, the file name
// and the version each padded to one more than the longest, and the folder.
std::string FormatModuleList(const std::vector<TLoadedModule>& modules);
