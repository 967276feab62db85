/*
 * Lists the loaded ELF objects through dl_iterate_phdr, whose callback appends to the vector
 * passed as its data pointer. The first object reported is taken as the program and named through
 * /proc/self/exe.
 */
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "crash/report/ModuleList.h"

namespace {

int AddModule(struct dl_phdr_info* info, size_t, void* data) {
  auto& modules = *static_cast<std::vector<TLoadedModule>*>(data);
  const bool program = modules.empty();
  const char* name = info->dlpi_name;
  // Only the program is listed without a name; objects without a file (the vdso) are not.
  if (!program && (name == nullptr || name[0] != '/')) return 0;
  uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type == PT_LOAD && header.p_vaddr < lowest) lowest = header.p_vaddr;
  }
  // An object without a PT_LOAD segment is skipped; returning 0 keeps dl_iterate_phdr going.
  if (lowest == UINTPTR_MAX) return 0;
  char resolved[PATH_MAX];
  const char* path = program ? "/proc/self/exe" : name;
  TLoadedModule module;
  // Load bias plus lowest PT_LOAD address, masked down to a page start: a bias of 0x7f1200000000
  // and a lowest address of 0x40 give 0x7f1200000000 with 4096-byte pages.
  module.base = (info->dlpi_addr + lowest) & ~uintptr_t(getpagesize() - 1);
  // When realpath fails, the unresolved path is kept.
  module.path = realpath(path, resolved) != nullptr ? resolved : path;
  modules.push_back(std::move(module));
  return 0;
}

}  // namespace

std::vector<TLoadedModule> ListLoadedModules() {
  std::vector<TLoadedModule> modules;
  dl_iterate_phdr(AddModule, &modules);
  return modules;
}
