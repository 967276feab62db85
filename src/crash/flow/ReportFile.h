#pragma once
// The report file: where reports are saved and how the file is kept within its size
// limit. The silent save is what the handling flow does with SaveWithoutAsking; the crash
// dialog's save button uses the same file writer after its save dialog.
//
// Not for signal handlers (allocates, uses the file system library).

#include <string>
#include <string_view>

// The report file named by a name template: "%appname%" (in any letter case) becomes the
// program's file name without folder and extension (everything from its last "." on is
// dropped). A name not starting with "/" is relative: relative tells so, and path is the
// name placed in the program's folder.
struct ReportFileLocation {
  std::string path;
  bool relative = false;
};
ReportFileLocation LocateReportFile(std::string_view nameTemplate, const std::string& executablePath);

// Appends report and an empty line ("\r\n\r\n") to the file at path, creating missing
// folders and the file. The file is locked against a second writer meanwhile; a file
// another writer holds fails the save. maxSize 0 empties the file first. With maxSize
// above 0 a file that grew larger is cut back to its end part, starting at the first
// "date/time" from which fewer than maxSize - maxSize / 4 bytes remain (kept unchanged
// when there is none), so the newest reports stay. False when the file cannot be opened
// or written.
bool AppendReportToFile(const std::string& path, std::string_view report, int maxSize);

// The silent save: the report file of the current settings (a relative name in the
// program's folder), with their size limit.
bool SaveReport(std::string_view report);
