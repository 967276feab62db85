#pragma once
// Wrapping run() of Qt thread classes: Qt's own thread start catches whatever escapes
// run() and ends the program, so the guard has to sit inside it. The class's entry for
// run() in its virtual table is replaced, once per class, by a wrapper that runs the
// original through the thread start guard and puts the hold point into the thread's
// event dispatcher. Not for signal handlers.

class QThread;

// Prepares the class of thread (a fully made object) before its thread starts. False
// when its table could not be changed; the thread then runs unwrapped.
bool WrapRunOf(QThread* thread);
