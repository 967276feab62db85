#pragma once
// The freeze watcher's way to the main thread: a probe handler on the main thread's
// message window. A probe without a parameter is answered to the watcher; with one it
// means a freeze dialog is open, and handling it (the main thread is alive again) closes
// that dialog. Every probe is replied 777.
//
// QtCore only. Main thread only, once the message window exists; not for signal handlers.

// Starts the watcher when timeoutMs > 0.
void InstallFreezeProbe(int timeoutMs);
void RemoveFreezeProbe();
