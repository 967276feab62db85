#pragma once
// The Qt side of the thread support: recognising Qt's thread objects when they start a
// thread (the object's own class name and its object name go into the registry, and run() of their class is wrapped
// so that an exception escaping it reaches the thread start guard instead of ending the
// program), the hold point in every event-dispatcher pass of the main thread and of
// every Qt thread with an event loop, and the main thread's message window.
//
// QtCore only. Main thread only; not for signal handlers.

// May be called before the application object exists: thread objects are recognised at
// once; the message window and the main thread's hold point follow as soon as the
// application object has been made.
void InstallQtThreadSupport();
// Undoes InstallQtThreadSupport (wrapped classes stay wrapped and pass straight through).
void RemoveQtThreadSupport();
