#pragma once
// What the stack tracer needs to know about the process it traces: its memory, its loaded
// modules with their maps and dynamic symbols, and the analysis of a function. The live
// process is one environment; tests and the fuzz target build synthetic ones.
// Not for signal handlers.
#include <cstdint>
#include <string>
#include <vector>

#include "crash/code/FunctionAnalysis.h"
#include "crash/code/MemoryReader.h"
#include "crash/maps/MapFile.h"

// A function a module's dynamic symbol table exports, or its entry point.
struct TExportSymbol {
  uintptr_t address = 0;
  std::string name;  // "#" + the symbol's index when it has none
};

struct TModuleEntry {
  uintptr_t base = 0;    // load bias
  std::string path;      // full path
  std::string fileName;  // without folders
  TAddressRange codeRange;
  TAddressRange dataRange;
  bool headersRead = false;  // the ranges are known
  uintptr_t unwindIndex = 0;  // address of .eh_frame_hdr, for the function analysis
  bool mainModule = false;   // the program itself
  TMapFilePtr map;           // empty map (loaded false) when the module has none
  std::vector<TExportSymbol> exports;  // by address
  bool detailsLoaded = false;          // map and exports looked for

  bool HasMap() const { return map && map->loaded; }
  bool Holds(uintptr_t address) const {
    return !headersRead || codeRange.Contains(address) || dataRange.Contains(address);
  }
};

class TStackEnvironment : public CodeEnvironment {
public:
  virtual const MemoryReader& Memory() const = 0;
  // True when the address lies in mapped, readable memory.
  virtual bool Readable(uintptr_t address) const {
    uint8_t byte;
    return Memory().Read(address, &byte, 1) == 1;
  }
  // The modules loaded now, without map and exports (asked once per trace).
  virtual std::vector<TModuleEntry> LoadedModules() const = 0;
  // Fills the map and the exports of a module (once per module and process).
  virtual void LoadDetails(TModuleEntry& module) const = 0;
  virtual TFunctionInfo Analyze(uintptr_t entry) const {
    return AnalyzeFunction(uint64_t(entry), Memory(), CodeMode::Bits64, *this);
  }
};
