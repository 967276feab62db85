/*
 * Reads and writes one compaction configuration as keys of the single section "Defaults" in a
 * profile file. The database list goes through ReadLongValue and WriteLongValue as one string in
 * which every entry is followed by "|", while the other keys go through a TIniFile. A write first
 * runs CheckStorable on the joined list and on the password in its stored form, so a refusal comes
 * before any key changes. The password is shifted only when Encrypt is set, and a read undoes the
 * shift only when the stored Encrypt flag is true.
 */
#include "config/CompactionConfig.h"

#include <string_view>
#include <utility>

#include "base/Exceptions.h"
#include "profile/IniFile.h"
#include "profile/ProfileText.h"
#include "profile/TextFields.h"

namespace {

const char* const Section = "Defaults";
const char ListDelimiter = '|';

// Adds shift to each byte modulo 256 through the mask, so codes wrap: with shift 5, "a" (97)
// becomes 102 ("f") and byte 254 becomes 259 & 0xFF = 3. The length never changes.
std::string ShiftEveryCharacter(const std::string& text, int shift) {
  std::string shifted(text);
  for (char& c : shifted) {
    c = static_cast<char>((static_cast<unsigned char>(c) + shift) & 0xFF);
  }
  return shifted;
}

// Each entry is followed by the delimiter, the last one included: {"a", "b"} gives "a|b|", and an
// empty list gives an empty string.
std::string JoinList(const std::vector<std::string>& entries) {
  std::string joined;
  for (const std::string& entry : entries) {
    joined += entry;
    joined += ListDelimiter;
  }
  return joined;
}

// The first empty field ends the list, so an empty entry hides every entry after it.
std::vector<std::string> SplitList(const std::string& joined) {
  std::vector<std::string> entries;
  for (int index = 0;; ++index) {
    std::string entry = ExtractQuotedField(joined, ListDelimiter, index);
    if (entry.empty()) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* const UnlistableRule =
    "a configuration's list of databases cannot hold a path with \"|\" or a double quotation "
    "mark in it, a blank at either end or a line break";

// Refuses, before anything is written, what would not read back as the window shows it.
void CheckStorable(const std::string& path, const CompactionConfig& config,
                   const std::string& list, const std::string& password) {
  // The checks run in this order and raise on the first failure: each list entry, then the joined
  // list's length, then the scrambled password, then each text key as it will be written.
  for (const std::string& entry : config.CompactFiles) {
    if (!IsListablePath(entry)) {
      throw EIniFileException(
          Format("The configuration was not saved: %s, such as %s.", {UnlistableRule, entry}));
    }
  }
  if (list.size() > MaxProfileLongValueLength) {
    throw EIniFileException(
        Format("The configuration was not saved: its list of databases is longer than %s "
               "characters.",
               std::to_string(MaxProfileLongValueLength)));
  }
  // Only a password that is storable in plain form but not once scrambled gets this message. One
  // that is storable in neither form falls through to the generic message of the loop below.
  if (config.Encrypt && IsStorableInProfile(Section, "Password", config.Password) &&
      !IsStorableInProfile(Section, "Password", password)) {
    throw EIniFileException(
        "The configuration was not saved: with Encrypt, the password turns into a character "
        "that a line of the configuration file cannot hold. Choose another password or clear "
        "Encrypt.");
  }
  // Each key is checked against the value that will be written for it, which for Password is the
  // scrambled form when Encrypt is set. The pairs refer to config's fields and to password, and
  // these outlive the loop.
  const std::pair<const char*, const std::string&> texts[] = {
      {"AccessPath", config.AccessPath}, {"Description", config.Description},
      {"Workgroup", config.Workgroup},   {"Login", config.Login},
      {"Password", password},            {"LaunchFile", config.LaunchFile}};
  for (const auto& [key, value] : texts) {
    if (!IsStorableInProfile(Section, key, value)) {
      throw EIniFileException(Format("Unable to write to %s", path));
    }
  }
}

}  // namespace

bool IsListablePath(const std::string& path) {
  // The set is built with an explicit length of 5 so that it holds the NUL character; built from
  // the plain literal, the set would end before it.
  return !path.empty() && !IsBlank(path.front()) && !IsBlank(path.back()) &&
         path.find_first_of(std::string_view("|\"\r\n\0", 5)) == std::string::npos;
}

std::string UnlistablePathsMessage(const std::vector<std::string>& paths) {
  // For the paths {"a|b", " c"} the result is the rule sentence, a blank line, then "a|b" and "
  // c", each on its own line.
  std::string message = std::string("Not added: ") + UnlistableRule + ".\n";
  for (const std::string& path : paths) message += "\n" + path;
  return message;
}

std::string ScramblePassword(const std::string& plain) {
  return ShiftEveryCharacter(plain, PasswordShift);
}

std::string UnscramblePassword(const std::string& scrambled) {
  // Shifting by 256 - PasswordShift (251) undoes ScramblePassword modulo 256: a scrambled 3 gives
  // 3 + 251 = 254 again.
  return ShiftEveryCharacter(scrambled, 256 - PasswordShift);
}

CompactionConfig ReadCompactionConfig(const std::string& path) {
  CompactionConfig config;
  const std::string list = ReadLongValue(Section, "CompactFiles", "", path);
  TIniFile store(path);
  config.Description = store.ReadText(Section, "Description", "");
  config.Repair = store.ReadFlag(Section, "Repair", false);
  config.Workgroup = store.ReadText(Section, "Workgroup", "");
  config.Login = store.ReadText(Section, "Login", "");
  config.Password = store.ReadText(Section, "Password", "");
  config.Encrypt = store.ReadFlag(Section, "Encrypt", false);
  config.LaunchFile = store.ReadText(Section, "LaunchFile", "");
  // The stored Encrypt flag decides whether Password is unscrambled. A password stored with
  // Encrypt false is used as it stands.
  if (config.Encrypt) config.Password = UnscramblePassword(config.Password);
  config.CompactFiles = SplitList(list);
  return config;
}

void WriteCompactionConfig(const std::string& path, const CompactionConfig& config) {
  const std::string list = JoinList(config.CompactFiles);
  const std::string password = config.Encrypt ? ScramblePassword(config.Password) : config.Password;
  // A value refused halfway through the keys (the list even silently) would leave a
  // mixed file, so everything is checked first.
  CheckStorable(path, config, list, password);

  // The list is written before every other key, and Encrypt before Password; a failed TIniFile
  // write raises and stops the keys after it.
  WriteLongValue(Section, "CompactFiles", list, path);
  TIniFile store(path);
  store.WriteText(Section, "AccessPath", config.AccessPath);
  store.WriteText(Section, "Description", config.Description);
  store.WriteFlag(Section, "Repair", config.Repair);
  store.WriteText(Section, "Workgroup", config.Workgroup);
  store.WriteText(Section, "Login", config.Login);
  store.WriteFlag(Section, "Encrypt", config.Encrypt);
  store.WriteText(Section, "Password", password);
  store.WriteText(Section, "LaunchFile", config.LaunchFile);
}

std::string ReadConfiguredAccessPath(const std::string& path) {
  // AccessPath is read only here, from a TIniFile of its own.
  return TIniFile(path).ReadText(Section, "AccessPath", "");
}
