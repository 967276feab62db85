#pragma once
// The on-demand trace of this process: a report as for a frozen program (every listed
// thread's stack, no exception), for another process that asks through the trace
// protocol (TraceProtocol.h), or for anyone calling fbxTraceProcess.

#include <cstdint>

// Composes the report and puts it into the shared memory block the requester made
// (a limit below 1: the block's size is the limit). The calling thread is hidden from the
// report. Returns 0. Not for a signal handler.
extern "C" int32_t fbxTraceProcess(int32_t sizeLimit);

// Starts the hidden thread that answers trace requests, with the request signal blocked
// in the main thread (and so in every thread it starts later); a thread started before
// passes a request on to the answering thread from its handler (async-signal-safe).
// At start-up, main thread, before the reporter starts its own threads.
void InstallTraceRequests();
// Ends that thread and restores the signal's default. At shutdown.
void RemoveTraceRequests();
