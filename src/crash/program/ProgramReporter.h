#pragma once
// The crash reporter as the program installs it, first thing in main and before any
// application code: the handling flow and its interception points, the thread support
// with its Qt side, the main thread's part in the flow (waiting with its events flowing,
// handler passes and the report box run there) and the application's filter. Removed at
// the end of main in the reverse order.
//
// Main thread only; not for signal handlers.

struct ReporterSettings;

// The whole life of a program with the reporter: installs it with settings, runs body as
// the main thread's outermost handler (an exception escaping it is reported as one that
// cannot continue) and removes the reporter. Answers body's result.
int RunWithReporter(const ReporterSettings& settings, int (*body)(void* context), void* context);

// Installs with settings in force from now on.
void InstallProgramReporter(const ReporterSettings& settings);
void RemoveProgramReporter();

