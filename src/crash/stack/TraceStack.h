#pragma once
// The call chain of one thread as report text: every stack slot that could hold a return
// address is a candidate, the machine code around the candidates tells which really are
// return addresses and which function called which, blocks repeated by recursion are
// dropped, the most plausible chain between the certain frames is chosen, and each frame is
// named through the symbol maps (or, without a map, the module's dynamic symbols).
//
// TraceStack allocates, reads files and analyses code: it must not run in a signal
// handler. It runs on the thread that builds the report while the traced thread is held
// (or is the caller itself); only one trace runs at a time (the process-wide module and
// function caches are not locked). Foreign memory is read only through guarded reads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "crash/stack/RecordedItems.h"

struct TTraceOptions {
  bool hideItemsWithoutLine = false;   // HideItemsWithoutLine
  bool showRelativeAddresses = false;  // ShowRelativeAddresses
  bool showRelativeLines = false;      // ShowRelativeLines
  bool skipChainSelection = false;     // SkipChainSelection
  // Cut the frames of the runtime's throw routines (__cxa_throw, __cxa_rethrow,
  // _Unwind_RaiseException) and everything inner to them.
  bool cutAtThrow = false;
  // Keep the start address as given even when no code can be read there (a jump to a bad
  // address).
  bool keepRawStart = false;
};

// Per-mille progress of the whole trace (0..1000) and whether the trace is slow enough that
// a progress bar should be shown now. Called on the tracing thread.
using TTraceProgress = std::function<void(int perMille, bool showBar)>;

struct TTraceInput {
  // The stack memory to scan, [stackBegin, stackEnd). Both 0: from the caller's stack
  // pointer to the top of the caller's stack.
  uintptr_t stackBegin = 0;
  uintptr_t stackEnd = 0;
  uintptr_t framePointer = 0;  // rbp of the thread, 0 when none
  // The exception address or the thread's current instruction; 0: the return address of
  // this call (only when the start is no exception).
  uintptr_t startAddress = 0;
  bool startIsException = false;
  // Where the thread was created, 0 when unknown; it is the last line of the text.
  uintptr_t creatorAddress = 0;
  // A list captured earlier with CaptureStackItems, used instead of scanning the stack; the
  // start is then where the exception was raised (the innermost recorded value will do).
  const TRecordedItem* recorded = nullptr;
  size_t recordedCount = 0;
  TTraceOptions options;
  TTraceProgress progress;  // optional
};

struct TStackTrace {
  // One line per frame, innermost first, separated by "\r\n", no trailing line break.
  // Empty when the stack range cannot be read; ">> internal error in <stage>" when a stage
  // failed.
  std::string text;
  uintptr_t startFunction = 0;      // start of the function holding the start item, or 0
  uintptr_t startShownAddress = 0;  // the address shown for the start item, or 0
};

// Traces a stack of our own process. Not for signal handlers.
TStackTrace TraceStack(const TTraceInput& input);

// The end of the mapping that holds stackPointer (the top of that thread's stack), or 0.
// Reads /proc/self/maps.
uintptr_t StackMappingEnd(uintptr_t stackPointer);

// Empties the process-wide module and function caches (at shutdown).
void ClearTraceCaches();
