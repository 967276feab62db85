#pragma once
// The header block of a report: one padded "label: value" line per fact, in a fixed
// order, each left out when its value is missing or its condition fails. The facts are
// gathered elsewhere (HeaderSources.h); composing them is plain text work. Not for a
// signal handler.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crash/report/ExceptionText.h"

struct TLocalStamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct TFreeDisk {
  std::string mountPoint;
  uint64_t freeBytes = 0;
};

struct TDisplayMode {
  int width = 0, height = 0, depth = 0;
};

struct THeaderFacts {
  std::optional<TLocalStamp> now;
  std::string computerName;
  std::string wtsClientName;  // the remote client's address; empty for a local session
  std::string userName;
  std::string operatingSystem;
  std::string systemLanguage;
  std::optional<int64_t> systemUpSeconds;
  std::optional<int64_t> programUpMilliseconds;
  std::string processorName;
  int processorCount = 0;
  std::optional<uint64_t> freeMemoryBytes, totalMemoryBytes;
  std::vector<TFreeDisk> freeDisks;  // the system's file system first
  std::optional<TDisplayMode> display;
  std::optional<uint64_t> processId;
  std::optional<uint64_t> allocatedBytes;
  std::vector<std::string> commandLine;  // the program's arguments, the program first
  std::string executableName;
  std::optional<TLocalStamp> executableTime;  // missing when the file cannot be found
};

// What the header says about the exception, and the settings it depends on.
struct THeaderSubject {
  bool frozen = false;
  TExceptionFacts exception;
  std::string textFrozen;      // the message of a freeze report
  std::string versionText;     // the program version; empty: no "version" line
  bool reportCommandLine = true;
};

// The header block; its last line has no line break of its own.
std::string ComposeHeader(const THeaderFacts& facts, const THeaderSubject& subject);

// "2004-05-06, 14:03:27, 120ms".
std::string FormatReportTime(const TLocalStamp& stamp);
