#pragma once
// Crash reporter settings for tests that run the handling flow in the test process: no
// threads are held, no crash box is shown, and every report is appended to reportFile.
#include <string>

#include "crash/flow/ReporterSettings.h"

inline ReporterSettings SilentReporterSettings(const std::string& reportFile) {
  ReporterSettings settings = ProgramReporterSettings();
  settings.PauseThreads = false;
  settings.ShowExceptionBox = false;
  settings.SaveWithoutAsking = true;
  settings.ReportFileName = reportFile;
  return settings;
}
