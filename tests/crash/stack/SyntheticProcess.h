#pragma once
// A process made of byte strings: modules of hand-assembled code with their maps, and a
// stack at a chosen address, for tracing stacks whose every byte the test chose.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "crash/stack/StackTracer.h"

// Assembles the few instructions the synthetic functions need, at known addresses.
class CodeBuilder {
public:
  explicit CodeBuilder(uintptr_t address) : start_(address) {}
  uintptr_t Here() const { return start_ + bytes_.size(); }
  void Bytes(std::initializer_list<uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes); }
  void Prologue() { Bytes({0x55, 0x48, 0x89, 0xe5}); }  // push rbp; mov rbp, rsp
  void Epilogue() { Bytes({0x5d, 0xc3}); }              // pop rbp; ret
  void Nops(int count) { bytes_.insert(bytes_.end(), size_t(count), 0x90); }
  // Fills with int3 up to address (the start of the next function).
  void PadTo(uintptr_t address) { bytes_.resize(address - start_, 0xcc); }
  // call rel32; returns the return address.
  uintptr_t Call(uintptr_t target);
  // call [rip + disp32] / jmp [rip + disp32] through the cell; returns the next address.
  uintptr_t CallThrough(uintptr_t cell) { return Through(0x15, cell); }
  uintptr_t JumpThrough(uintptr_t cell) { return Through(0x25, cell); }
  const std::vector<uint8_t>& Code() const { return bytes_; }

private:
  uintptr_t start_;
  std::vector<uint8_t> bytes_;
  uintptr_t Through(uint8_t modrm, uintptr_t cell);
  void Le32(uint32_t value);
};

class SyntheticProcess : public TStackEnvironment {
public:
  BytesReader memory;
  std::deque<TModuleEntry> modules;  // stable references while modules are added

  const MemoryReader& Memory() const override { return memory; }
  std::vector<TModuleEntry> LoadedModules() const override { return {modules.begin(), modules.end()}; }
  void LoadDetails(TModuleEntry&) const override {}
  bool ModuleCodeRange(uint64_t address, uint64_t& start, uint64_t& end) const override;
  std::string FunctionNameAt(uint64_t address) const override;

  // A module with code at code.start; map (optional) with the code as one segment of unit.
  TModuleEntry& AddModule(const std::string& path, TAddressRange code, bool withMap,
                          const std::string& unit = "");
  void PlaceCode(const CodeBuilder& code, uintptr_t at) { memory.Place(at, code.Code()); }
  void PlaceWords(uintptr_t at, const std::vector<uintptr_t>& words);

  // Traces [begin, end) with fresh caches.
  TStackTrace Trace(TTraceInput input) const;
};

// Adds a public (and a line for it) to the module's map.
void AddPublic(TModuleEntry& module, const std::string& name, uintptr_t address, int line = 0);
void AddLine(TModuleEntry& module, uintptr_t address, int line);
