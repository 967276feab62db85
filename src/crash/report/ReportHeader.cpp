/*
 * Composes the header block from facts gathered elsewhere. Each fact is first turned into text by
 * the local helpers and then passed to a line lambda that drops empty values, so a missing
 * optional or an empty string removes its line. The order of the line calls is the order of the
 * report, and the final line break is taken off at the end.
 */
#include "crash/report/ReportHeader.h"

#include <cstdio>

#include "crash/report/ReportFormat.h"
#include "crash/report/SystemTexts.h"

namespace {

constexpr const char* kFaultboxVersion = "2.7g";

// Rounds to the nearest MiB by adding half a MiB first: 1572864 bytes (1.5 MiB) give 2, and
// 1468006 bytes give 1.
std::string MegaBytes(uint64_t bytes) {
  return std::to_string((bytes + 512 * 1024) / (1024 * 1024));
}

// Shows the executable's time to the minute, without seconds.
std::string FileTime(const TLocalStamp& stamp) {
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d", stamp.year, stamp.month, stamp.day,
                stamp.hour, stamp.minute);
  return text;
}

std::string ProgramUpTime(int64_t milliseconds) {
  std::string duration = FormatDuration(milliseconds / 1000);
  // Under one second, FormatDuration returns an empty string, so the milliseconds are shown
  // instead, as in "750 milliseconds". From 1000 ms on, the text is in whole seconds, so 1500
  // gives "1 second ".
  return duration.empty() ? std::to_string(milliseconds) + " milliseconds" : duration;
}

std::string FreeDiskSpace(const std::vector<TFreeDisk>& disks) {
  std::string value;
  for (const TFreeDisk& disk : disks) {
    // Disks are separated by one blank, as in "(/) 12,00 GB (/home) 1,50 GB".
    if (!value.empty()) value += ' ';
    value += "(" + disk.mountPoint + ") " + FormatSize(disk.freeBytes);
  }
  return value;
}

}  // namespace

// The milliseconds are not zero-padded: 5 ms prints as "5ms".
std::string FormatReportTime(const TLocalStamp& stamp) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d, %02d:%02d:%02d, %dms", stamp.year, stamp.month,
                stamp.day, stamp.hour, stamp.minute, stamp.second, stamp.millisecond);
  return text;
}

std::string ComposeHeader(const THeaderFacts& facts, const THeaderSubject& subject) {
  std::string header;
  auto line = [&header](const char* label, const std::string& value) {
    // Every header line passes through here, so an empty value gives no line at all.
    if (!value.empty()) header += HeaderLine(label, value);
  };
  if (facts.now) line("date/time", FormatReportTime(*facts.now));
  line("computer name", facts.computerName);
  line("wts client name", facts.wtsClientName);
  line("user name", facts.userName);
  line("operating system", facts.operatingSystem);
  line("system language", facts.systemLanguage);
  if (facts.systemUpSeconds) line("system up time", FormatDuration(*facts.systemUpSeconds));
  if (facts.programUpMilliseconds) line("program up time", ProgramUpTime(*facts.programUpMilliseconds));
  if (!facts.processorName.empty()) {
    // A single processor, or an unknown count of 0, gives the singular label without the "Nx "
    // prefix.
    if (facts.processorCount > 1) {
      line("processors", std::to_string(facts.processorCount) + "x " + facts.processorName);
    } else {
      line("processor", facts.processorName);
    }
  }
  // Memory is shown only when both the free and the total amounts are known.
  if (facts.freeMemoryBytes && facts.totalMemoryBytes) {
    line("physical memory",
         MegaBytes(*facts.freeMemoryBytes) + "/" + MegaBytes(*facts.totalMemoryBytes) + " MB (free/total)");
  }
  line("free disk space", FreeDiskSpace(facts.freeDisks));
  if (facts.display) {
    line("display mode", std::to_string(facts.display->width) + "x" + std::to_string(facts.display->height) +
                             ", " + std::to_string(facts.display->depth) + " bit");
  }
  if (facts.processId) line("process id", DollarHex(*facts.processId));
  if (facts.allocatedBytes) line("allocated memory", FormatSize(*facts.allocatedBytes));
  // More than one element means there is at least one argument beyond the program itself.
  if (subject.reportCommandLine && facts.commandLine.size() > 1) {
    line("command line", JoinCommandLine(facts.commandLine));
  }
  line("executable", facts.executableName);
  // The version line depends on the executable's time: when that is missing, the version is left
  // out too, even if versionText is set.
  if (facts.executableTime) {
    line("exec. date/time", FileTime(*facts.executableTime));
    line("version", subject.versionText);
  }
  line("Faultbox version", kFaultboxVersion);
  // A freeze report shows its own text as the message and has no class line.
  if (subject.frozen) {
    line("exception message", subject.textFrozen);
  } else {
    const std::string classText = ExceptionClassText(subject.exception);
    line("exception class", classText);
    const std::string messageText = ExceptionMessageText(subject.exception);
    // The raw message is compared with the class text before ReportedMessage is applied; when they
    // are equal, only the class line appears.
    if (messageText != classText) line("exception message", ReportedMessage(messageText));
  }
  // Only the last line loses its break; an empty header stays empty.
  if (header.ends_with(kReportLineBreak)) header.resize(header.size() - kReportLineBreak.size());
  return header;
}
