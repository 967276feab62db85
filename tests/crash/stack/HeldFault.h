#pragma once
// Holding a thread that faults: its SIGSEGV handler copies the registers and waits for
// good, so that another thread can trace the stack as it was at the fault. For test
// programs only.
#include "crash/stack/TraceStack.h"

// Installs the holding handler for SIGSEGV.
void HoldThreadsThatFault();

// Waits until a thread is held and returns the trace input for its stack: from its stack
// pointer to the end of its stack mapping, its frame pointer, and the fault as the start.
TTraceInput WaitForHeldThread();
