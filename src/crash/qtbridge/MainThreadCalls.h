#pragma once
// The main thread's message window: a QObject living in the main thread whose handlers
// other threads reach by message number, by a blocking call with a time-out or by a
// posted message. The crash reporter runs its main-thread handler calls through it.
//
// Not for signal handlers. Needs InstallQtThreadSupport and an application object.

#include <cstdint>
#include <optional>

// A handler gets the message number, the parameter and the reply (starting at 0), and the
// user value it was registered with. It runs on the main thread.
using MainThreadHandler = void (*)(int message, std::intptr_t param, std::intptr_t& reply, void* user);

// Registers handler for message; message 0 allocates the lowest number of 1024 or above
// that no handler uses. Registering the same (message, handler, user) again changes
// nothing. Answers the message number, or 0 when there is no message window.
int AddMainThreadHandler(int message, MainThreadHandler handler, void* user);
void RemoveMainThreadHandler(int message, MainThreadHandler handler, void* user);

// True once the window exists.
bool MainMessageWindowExists();

// Runs the handlers of message on the main thread and waits at most timeoutMs for them:
// the reply, or nothing when the main thread did not get to it in time (it still runs
// them later) or there is no window. On the main thread the handlers run at once.
std::optional<std::intptr_t> SendToMainThread(int message, std::intptr_t param, int timeoutMs);
// Queues message for the main thread without waiting.
void PostToMainThread(int message, std::intptr_t param);

// Makes the window in the calling (main) thread, as a child of the application object;
// a window made before is replaced. Called by the Qt support.
void CreateMainMessageWindow();
