#pragma once
// The call pattern test on memory given through a reader (tests and the tracer's own view
// of the process). Allocation-free; safe in a signal handler when the reader is.
#include <cstdint>

#include "crash/code/MemoryReader.h"

bool FollowsCallInstructionIn(const MemoryReader& memory, uintptr_t returnAddress);
