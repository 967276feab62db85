#pragma once
// Parsers of the system texts the report is built from. Each takes the whole text as
// read and never looks outside it; a text of unexpected form gives an empty result.
// Not for a signal handler (results allocate).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// PRETTY_NAME of an os-release file, quotes and escapes removed.
std::string OsReleasePrettyName(std::string_view osRelease);

struct TProcessorFacts {
  std::string name;  // trimmed of blanks and control characters; empty when unknown
  int count = 0;     // processors in a row from the first that carry that name, at most 16
};
TProcessorFacts ParseCpuInfo(std::string_view cpuinfo);

// A "Key: value kB" line of /proc/meminfo, in bytes.
std::optional<uint64_t> MemInfoBytes(std::string_view meminfo, std::string_view key);

// The private bytes (clean and dirty) of every mapping in /proc/self/smaps that is not
// part of a module image (a file with an executable mapping, or the vdso).
uint64_t PrivateNonImageBytes(std::string_view smaps);

// The arguments of /proc/self/cmdline (zero-separated).
std::vector<std::string> CommandLineArguments(std::string_view cmdline);
// The arguments joined by blanks, those with blanks or quotes (or empty) in double quotes.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Whether the "SigCgt" mask of /proc/<pid>/status has a handler for signal.
bool SignalCaught(std::string_view status, int signal);

// The state letter of /proc/<pid>/task/<tid>/stat ('T' stopped, 't' traced); 0 when
// the text has none.
char ThreadStateLetter(std::string_view stat);

// The shared-object version in a file name: "6.4.2" of "libQt6Core.so.6.4.2", "" of
// "libz.so" or "BrenvollAdmin".
std::string SharedObjectVersion(std::string_view fileName);

// The locale in effect for messages, from the values of LC_ALL, LC_MESSAGES and LANG
// (the first set wins); empty for "C" (with any character set, "C.UTF-8"), "POSIX" and
// when none is set.
std::string MessagesLocaleName(const char* lcAll, const char* lcMessages, const char* lang);
