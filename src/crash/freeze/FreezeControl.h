#pragma once
// The process's one freeze watcher, for the parts that start it (the Qt support, which
// owns the way to the main thread) and the handling flow (which pauses it around every
// request). All calls do nothing while no watcher runs. Not for signal handlers.
#include "crash/freeze/FreezeWatcher.h"

// Starts the watcher when timeoutMs > 0 and none runs yet.
void StartFreezeWatcher(int timeoutMs, FreezePorts ports);
void StopFreezeWatcher();

// The main thread handled a probe.
void FreezeProbeAnswered();
void PauseFreezeWatcher();
void ResumeFreezeWatcher();
void ResetFreezeMisses();
