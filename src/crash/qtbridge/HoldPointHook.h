#pragma once
// Runs HoldPoint at the start of every pass of an event dispatcher, on its own thread.

class QAbstractEventDispatcher;

// Hooks dispatcher once; null does nothing. Call on the dispatcher's thread.
void HookHoldPoint(QAbstractEventDispatcher* dispatcher);
