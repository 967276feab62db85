#pragma once
// Our own loaded code as the function analysis sees it: modules from the dynamic linker,
// names from the symbol maps and the dynamic symbols, import slots from the dynamic
// relocations in memory (read once per module and kept). Not for signal handlers.
#include <cstdint>
#include <map>
#include <string>

#include "crash/code/FunctionAnalysis.h"

class LiveCodeEnvironment : public CodeEnvironment {
public:
  explicit LiveCodeEnvironment(const MemoryReader& reader) : reader_(reader) {}

  bool ModuleCodeRange(uint64_t address, uint64_t& start, uint64_t& end) const override;
  uint64_t UnwindIndex(uint64_t address) const override;
  std::string FunctionNameAt(uint64_t address) const override;
  std::string ImportNameAt(uint64_t cell) const override;

private:
  const MemoryReader& reader_;
  // Import slots of the modules asked about so far: module bias -> (slot -> name).
  mutable std::map<uintptr_t, std::map<uint64_t, std::string>> imports_;

  std::map<uint64_t, std::string> ReadImports(uintptr_t bias, uintptr_t dynamic) const;
};
