#pragma once
// One compaction configuration and its file: a profile file with everything in the
// section "Defaults", written by the editor and read by the editor and the compactor.

#include <string>
#include <vector>

// A new configuration: every text empty, both flags false, no databases.
struct CompactionConfig {
  std::vector<std::string> CompactFiles{};  // databases, in the order the editor lists them
  std::string AccessPath{}, Description{};
  bool Repair = false;
  std::string Workgroup{}, Login{}, Password{};  // Password in plain form
  bool Encrypt = false;
  std::string LaunchFile{};
};

// What ScramblePassword adds to every character code (modulo 256). Files written with one
// value cannot be read with another, so the editor and the compactor share this one.
inline constexpr int PasswordShift = 5;

std::string ScramblePassword(const std::string& plain);
std::string UnscramblePassword(const std::string& scrambled);

// Never fails: a missing file, key or value gives the new configuration's value. The
// record's AccessPath stays empty: the editor shows its own setting instead.
CompactionConfig ReadCompactionConfig(const std::string& path);

// Whether a database path can stand in the list and read back as it is. The list has no
// escapes: a "|" or a double quote in a path, a blank at either end, an empty path, a
// line break or NUL would come back changed or take other entries with it.
bool IsListablePath(const std::string& path);
// The message of a drop that brought paths the list cannot hold (they are not added).
std::string UnlistablePathsMessage(const std::vector<std::string>& paths);

// Writes every key, creating the file when needed. A failed write of the database list
// goes unnoticed; the first failed write of another key raises EIniFileException
// "Unable to write to <path>", leaving the keys written before it in the file.
// Before anything is written, EIniFileException with its own message refuses a list that
// would read back different (a path IsListablePath refuses, or a list longer than
// ReadLongValue returns) and a password that Encrypt scrambles to a character a line
// cannot hold; another value with a line break or NUL raises "Unable to write to <path>".
void WriteCompactionConfig(const std::string& path, const CompactionConfig& config);

// The Access program the configuration names (its "AccessPath" line), which
// ReadCompactionConfig leaves out; the compactor needs it. Empty when missing.
std::string ReadConfiguredAccessPath(const std::string& path);
