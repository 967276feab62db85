/*
 * Finds the report file from a name template and appends a report to it while holding an exclusive
 * non-blocking flock. When the file grows past the size limit, it is trimmed from the front so
 * that only its newest reports remain. Trimming reads the whole file back and replaces it
 * atomically with its kept end part.
 */
#include "crash/flow/ReportFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/AppDir.h"
#include "base/FileBytes.h"
#include "crash/flow/ReporterSettings.h"

namespace {

constexpr std::string_view ReportSeparator = "\r\n\r\n";
constexpr std::string_view CutMark = "date/time";

// Closes the descriptor (and so drops its lock) when the save ends.
class OpenFile {
public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

// Partial writes continue from where they stopped, and EINTR retries the write. A return of 0
// counts as failure, so the loop cannot spin without progress.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The end part the file is cut back to, or npos when the file stays as it is.
size_t CutStart(std::string_view content, int maxSize) {
  // Here maxSize is above 0. With maxSize 50000, keepBelow is 37500: the cut starts at the first
  // "date/time" from the front with fewer than 37500 bytes after it.
  const size_t keepBelow = static_cast<size_t>(maxSize - maxSize / 4);
  size_t at = content.find(CutMark);
  while (at != std::string_view::npos && content.size() - at >= keepBelow) {
    at = content.find(CutMark, at + 1);
  }
  return at;
}

}  // namespace

// Example: for "/opt/app/tool.bin" and the template "%appname%.log", appName becomes "tool", and
// the relative result "tool.log" becomes "/opt/app/tool.log". A name without "." is kept whole,
// because rfind returns npos.
ReportFileLocation LocateReportFile(std::string_view nameTemplate, const std::string& executablePath) {
  const size_t slash = executablePath.rfind('/');
  std::string_view appName = executablePath;
  if (slash != std::string::npos) appName.remove_prefix(slash + 1);
  appName = appName.substr(0, appName.rfind('.'));
  ReportFileLocation location;
  location.path = ReplacePlaceholder(nameTemplate, "%appname%", appName);
  // An empty result also counts as relative, so it resolves to the program's folder.
  location.relative = location.path.empty() || location.path[0] != '/';
  if (location.relative) {
    location.path.insert(0, executablePath.substr(0, slash == std::string::npos ? 0 : slash + 1));
  }
  return location;
}

bool AppendReportToFile(const std::string& path, std::string_view report, int maxSize) {
  std::error_code ignored;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // Errors are ignored here; a folder that could not be made shows up as a failed open below.
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

  OpenFile file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  // With LOCK_NB, a file that another writer holds fails the save at once instead of blocking the
  // crashing program.
  if (file.fd() < 0 || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0) return false;

  std::string entry(report);
  entry += ReportSeparator;
  // With a limit of 0, the file is replaced by this entry alone instead of being appended to.
  if (maxSize == 0) return ReplaceFileAtomically(path, entry) == 0;
  if (::lseek(file.fd(), 0, SEEK_END) < 0 || !WriteAll(file.fd(), entry)) return false;

  struct stat info {};
  // A negative limit never trims, and a failed fstat leaves the file untrimmed; the entry is
  // already written, so both cases report success.
  if (maxSize < 0 || ::fstat(file.fd(), &info) != 0 || info.st_size <= maxSize) return true;
  std::string content;
  if (ReadFileBytes(path, content) != 0) return true;  // the report is in; only the cut failed
  const size_t start = CutStart(content, maxSize);
  if (start == std::string::npos) return true;
  return ReplaceFileAtomically(path, std::string_view(content).substr(start)) == 0;
}

bool SaveReport(std::string_view report) {
  const ReporterSettings& settings = CurrentReporterSettings();
  const ReportFileLocation location = LocateReportFile(settings.ReportFileName, ExecutablePath());
  return AppendReportToFile(location.path, report, settings.ReportFileMaxSize);
}
