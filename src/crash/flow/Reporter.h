#pragma once
// Installing and removing the crash reporter, in the order the program relies on: the
// settings in force (CurrentReporterSettings) decide what is installed. The program's Qt
// support and its filter come on top (see crash/program).
//
// Main thread only, before any other thread is started; not for signal handlers.

// True when it installed anything.
bool InstallReporter();
void RemoveReporter();
