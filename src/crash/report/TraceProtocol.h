#pragma once
// How another process asks this program for a trace of itself: it creates the shared
// memory block named kTraceMapName (mode 0600, sized for the answer), then sends the
// signal TraceRequestSignal() with sigqueue, whose value is the size limit. The program
// writes the report into the block, cut to the limit less one, with a terminating zero
// byte, and answers with the same signal (value 0) to the requester.
#include <signal.h>

inline constexpr const char* kTraceMapName = "/fbxTraceProcessMap";

inline int TraceRequestSignal() { return SIGRTMIN + 5; }
