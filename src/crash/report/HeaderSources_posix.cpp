/*
 * Reads the header's facts on Linux. The start-up facts (user, operating system, processor,
 * command line, executable path) are read once through CaptureStartupFacts. The changing ones
 * (time, host, memory, disks, uptime, allocation) are read through GatherHeaderFacts each time a
 * report is made. GatherHeaderFacts wraps each reading in Guarded, so one that throws leaves only
 * its own field empty, while the start-up values are copied straight in.
 */
#include "crash/report/HeaderSources.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "base/AppDir.h"
#include "base/FileBytes.h"
#include "crash/report/SystemTexts.h"

namespace {

std::string FileText(const char* path) {
  std::string bytes;
  return ReadFileBytes(path, bytes) == 0 ? bytes : std::string();
}

std::string UserOfRealId() {
  struct passwd entry, *found = nullptr;
  char buffer[4096];
  // Looks up the entry for the real user id into a fixed buffer; any failure, or no entry at all,
  // gives an empty name.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
  return entry.pw_name;
}

std::string OperatingSystem() {
  std::string name = OsReleasePrettyName(FileText("/etc/os-release"));
  if (name.empty()) name = OsReleasePrettyName(FileText("/usr/lib/os-release"));
  struct utsname system;
  if (uname(&system) != 0) return name;
  // Without a PRETTY_NAME in either os-release file, the kernel's sysname is used instead; if
  // uname fails, the build part is left off.
  if (name.empty()) name = system.sysname;
  return name + " build " + system.release;
}

TLocalStamp LocalStamp(time_t seconds, int millisecond) {
  struct tm local;
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     millisecond};
}

std::string ComputerName() {
  struct utsname system;
  return uname(&system) == 0 ? system.nodename : "";
}

// SSH_CLIENT is "address port localport".
std::string SshClientAddress() {
  const char* client = std::getenv("SSH_CLIENT");
  if (client == nullptr) return {};
  const std::string value = client;
  // With no space, find gives npos and the whole value is kept.
  return value.substr(0, value.find(' '));
}

std::optional<int64_t> SystemUpSeconds() {
  struct timespec boot;
  // CLOCK_BOOTTIME also counts time spent suspended, so this is the time since boot.
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return std::nullopt;
  return boot.tv_sec;
}

void ReadMemory(THeaderFacts& facts) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return;
  facts.totalMemoryBytes = uint64_t(info.totalram) * info.mem_unit;
  // Uses MemAvailable from /proc/meminfo when present, otherwise free plus buffer RAM from
  // sysinfo, scaled by mem_unit.
  facts.freeMemoryBytes = MemInfoBytes(FileText("/proc/meminfo"), "MemAvailable")
                              .value_or((uint64_t(info.freeram) + info.bufferram) * info.mem_unit);
}

// The mount point of the file system holding path: the last folder on the way up that
// lies on the same device.
std::string MountPointOf(std::string path, dev_t& device) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return {};
  device = info.st_dev;
  // For example, with /home/u/bin where /home is its own mount: /home/u and /home share the device
  // and / does not, so /home is returned.
  while (path.size() > 1) {
    const size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    if (stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    path = parent;
  }
  return path;
}

std::optional<TFreeDisk> FreeDiskOf(const std::string& path, dev_t& device) {
  const std::string mountPoint = MountPointOf(path, device);
  struct statvfs space;
  if (mountPoint.empty() || statvfs(mountPoint.c_str(), &space) != 0) return std::nullopt;
  return TFreeDisk{mountPoint, uint64_t(space.f_bavail) * space.f_frsize};
}

std::vector<TFreeDisk> FreeDisks(const std::string& executablePath) {
  std::vector<TFreeDisk> disks;
  dev_t systemDevice = 0, programDevice = 0;
  if (auto system = FreeDiskOf("/", systemDevice)) disks.push_back(*system);
  // For "/opt/app/run" the folder is "/opt/app". A path like "/run" gives an empty folder, and
  // then only the system disk is listed.
  const std::string folder = executablePath.substr(0, executablePath.rfind('/'));
  if (folder.empty()) return disks;
  auto program = FreeDiskOf(folder, programDevice);
  // The program's disk is added only when it lies on a different device from /, or when / could
  // not be read.
  if (program && (disks.empty() || programDevice != systemDevice)) disks.push_back(*program);
  return disks;
}

std::optional<TLocalStamp> FileTime(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return std::nullopt;
  return LocalStamp(info.st_mtim.tv_sec, 0);
}

// Runs one reading; a failure leaves its fact empty.
template <typename Read>
void Guarded(Read read) {
  try {
    read();
  } catch (...) {
  }
}

}  // namespace

int64_t SystemMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

TStartupFacts CaptureStartupFacts(int64_t startMilliseconds) {
  TStartupFacts facts;
  facts.startMilliseconds = startMilliseconds;
  facts.userName = UserOfRealId();
  facts.operatingSystem = OperatingSystem();
  TProcessorFacts processor = ParseCpuInfo(FileText("/proc/cpuinfo"));
  facts.processorName = std::move(processor.name);
  facts.processorCount = processor.count;
  facts.commandLine = CommandLineArguments(FileText("/proc/self/cmdline"));
  facts.executablePath = ExecutablePath();
  return facts;
}

THeaderFacts GatherHeaderFacts(const TStartupFacts& startup) {
  THeaderFacts facts;
  const int64_t now = SystemMilliseconds();
  // A single reading of the clock serves both the stamp and the program's up time, so the two
  // agree.
  Guarded([&] { facts.now = LocalStamp(now / 1000, int(now % 1000)); });
  Guarded([&] { facts.computerName = ComputerName(); });
  Guarded([&] { facts.wtsClientName = SshClientAddress(); });
  facts.userName = startup.userName;
  facts.operatingSystem = startup.operatingSystem;
  Guarded([&] {
    facts.systemLanguage = MessagesLocaleName(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                              std::getenv("LANG"));
  });
  Guarded([&] { facts.systemUpSeconds = SystemUpSeconds(); });
  // A start of 0 means unknown, and the up time is then not filled in.
  if (startup.startMilliseconds > 0) facts.programUpMilliseconds = now - startup.startMilliseconds;
  facts.processorName = startup.processorName;
  facts.processorCount = startup.processorCount;
  Guarded([&] { ReadMemory(facts); });
  Guarded([&] { facts.freeDisks = FreeDisks(startup.executablePath); });
  facts.processId = uint64_t(getpid());
  Guarded([&] { facts.allocatedBytes = PrivateNonImageBytes(FileText("/proc/self/smaps")); });
  facts.commandLine = startup.commandLine;
  Guarded([&] {
    // With no '/' in the path, rfind gives npos, npos + 1 wraps to 0, and the whole path becomes
    // the name.
    facts.executableName = startup.executablePath.substr(startup.executablePath.rfind('/') + 1);
    facts.executableTime = FileTime(startup.executablePath);
  });
  return facts;
}
