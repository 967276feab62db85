/*
 * Parses system texts (os-release, /proc/cpuinfo, meminfo, smaps, cmdline, status and stat) line
 * by line through TextLines. Fields are split by NextField, and ParseHex and ParseDecimal accept
 * only a whole field. KeyValue matches "key: value" lines. Text of unexpected form gives an empty
 * string, nullopt, 0 or false rather than an error. PrivateNonImageBytes reads smaps twice: first
 * to collect the image files, then to sum the private bytes of every other mapping.
 */
#include "crash/report/SystemTexts.h"

#include <charconv>
#include <set>

#include "crash/report/TextLines.h"

namespace {

// Splits off the first blank-separated field of text.
std::string_view NextField(std::string_view& text) {
  // Only blanks and tabs separate fields. When nothing but separators is left, the text is emptied
  // as well, so any later call also returns an empty field.
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  const size_t end = text.find_first_of(" \t");
  std::string_view field = text.substr(0, end);
  // The rest keeps its leading separator, which the next call skips.
  text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  return field;
}

bool ParseHex(std::string_view text, uintptr_t& value) {
  if (text.empty()) return false;
  // There is no "0x" prefix handling: the whole text must be hex digits, and a value too large for
  // uintptr_t fails with result_out_of_range.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseDecimal(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// A mapping line of /proc/self/maps or smaps: "start-end perms offset dev inode [path]".
struct TMappingLine {
  uintptr_t start = 0;
  uintptr_t end = 0;
  std::string_view perms;
  std::string_view path;
};

// Example: "7f00-7f10 r-xp 00000000 08:01 1234 /usr/lib/x.so" gives start 0x7f00, end 0x7f10,
// perms "r-xp" and the path. Attribute lines of smaps such as "Size: 4 kB" have no dash-separated
// hex range and fail here, which is how the second pass tells mapping lines from attribute lines.
bool ParseMappingLine(std::string_view line, TMappingLine& mapping) {
  std::string_view range = NextField(line);
  const size_t dash = range.find('-');
  if (dash == std::string_view::npos || !ParseHex(range.substr(0, dash), mapping.start) ||
      !ParseHex(range.substr(dash + 1), mapping.end)) {
    return false;
  }
  mapping.perms = NextField(line);
  NextField(line);  // offset
  NextField(line);  // device
  if (NextField(line).empty()) return false;  // inode
  // Anonymous mappings have no path field and get an empty path.
  mapping.path = TrimmedText(line);
  // Requiring four permission characters makes indexing perms[2] valid for callers.
  return mapping.perms.size() == 4;
}

// "key: value" with the key compared whole.
bool KeyValue(std::string_view line, std::string_view key, std::string_view& value) {
  // Splits at the first colon only, so the value may contain more colons.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || TrimmedText(line.substr(0, colon)) != key) return false;
  value = TrimmedText(line.substr(colon + 1));
  return true;
}

// "<number> kB" in bytes.
std::optional<uint64_t> KibValue(std::string_view value) {
  uint64_t kib = 0;
  // Only the first field is read, and the "kB" unit is not checked. The bound rejects any count
  // whose byte value would overflow 64 bits.
  if (!ParseDecimal(NextField(value), kib) || kib > UINT64_MAX / 1024) return std::nullopt;
  return kib * 1024;
}

}  // namespace

std::string OsReleasePrettyName(std::string_view osRelease) {
  TextLines lines(osRelease);
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimmedText(line);
    if (!line.starts_with("PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME=". Only the first such line counts.
    std::string_view value = line.substr(12);
    const char quote = value.empty() ? '\0' : value.front();
    // Single-quoted and unquoted values are taken literally. The closing quote is removed only
    // when it matches the opening one.
    if (quote == '"' || quote == '\'') {
      value.remove_prefix(1);
      if (!value.empty() && value.back() == quote) value.remove_suffix(1);
    }
    std::string name;
    for (size_t i = 0; i < value.size(); ++i) {
      // In double quotes, a backslash is dropped and the next character kept: \"x\" becomes "x". A
      // trailing lone backslash is kept.
      if (value[i] == '\\' && quote == '"' && i + 1 < value.size()) ++i;
      name += value[i];
    }
    return name;
  }
  return {};
}

TProcessorFacts ParseCpuInfo(std::string_view cpuinfo) {
  std::vector<std::string_view> names;  // one per processor block
  TextLines lines(cpuinfo);
  std::string_view line, value;
  while (lines.Next(line)) {
    // Each "processor" line opens a new block. A "model name" line fills the latest block, and one
    // that appears before any block is ignored.
    if (KeyValue(line, "processor", value)) {
      names.emplace_back();
    } else if (KeyValue(line, "model name", value) && !names.empty()) {
      names.back() = value;
    }
  }
  TProcessorFacts facts;
  if (names.empty() || names.front().empty()) return facts;
  facts.name = std::string(names.front());
  // Counts consecutive blocks from the first that have a non-empty name, capped at 16: 8 named
  // blocks give 8, 20 give 16. An unnamed block ends the count.
  while (facts.count < int(names.size()) && facts.count < 16 && !names[facts.count].empty()) {
    ++facts.count;
  }
  return facts;
}

std::optional<uint64_t> MemInfoBytes(std::string_view meminfo, std::string_view key) {
  TextLines lines(meminfo);
  std::string_view line, value;
  while (lines.Next(line)) {
    // The first line with the key decides: an unparseable value gives nullopt without looking
    // further.
    if (KeyValue(line, key, value)) return KibValue(value);
  }
  return std::nullopt;
}

uint64_t PrivateNonImageBytes(std::string_view smaps) {
  std::set<std::string_view> imageFiles;
  TextLines first(smaps);
  std::string_view line;
  TMappingLine mapping;
  while (first.Next(line)) {
    // A file counts as an image if any of its mappings is executable (perms "r-xp" has 'x' at
    // index 2) and its path is absolute. Its other mappings, such as data segments, are then
    // excluded in the second pass too.
    if (ParseMappingLine(line, mapping) && mapping.perms[2] == 'x' && mapping.path.starts_with('/')) {
      imageFiles.insert(mapping.path);
    }
  }
  uint64_t total = 0;
  bool counted = false;
  TextLines second(smaps);
  std::string_view value;
  while (second.Next(line)) {
    if (ParseMappingLine(line, mapping)) {
      // Each mapping line decides for the attribute lines after it. Anonymous, [heap] and [stack]
      // mappings are counted because their paths are never in the set, while [vdso] is excluded
      // explicitly.
      counted = !imageFiles.contains(mapping.path) && mapping.path != "[vdso]";
    } else if (counted && (KeyValue(line, "Private_Clean", value) || KeyValue(line, "Private_Dirty", value))) {
      // A Private line with an unreadable value adds 0.
      total += KibValue(value).value_or(0);
    }
  }
  return total;
}

std::vector<std::string> CommandLineArguments(std::string_view cmdline) {
  std::vector<std::string> arguments;
  // Each '\0' ends one argument, so "a\0\0b\0" gives "a", "" and "b". The usual trailing zero
  // leaves nothing behind and adds no empty argument, while a last piece without a trailing zero
  // is still kept.
  while (!cmdline.empty()) {
    const size_t end = cmdline.find('\0');
    arguments.emplace_back(cmdline.substr(0, end));
    if (end == std::string_view::npos) break;
    cmdline.remove_prefix(end + 1);
  }
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    // An empty argument becomes "" so that it stays visible in the joined line.
    if (argument.empty() || argument.find_first_of(" \t\"") != std::string::npos) {
      line += '"' + argument + '"';
    } else {
      line += argument;
    }
  }
  return line;
}

bool SignalCaught(std::string_view status, int signal) {
  TextLines lines(status);
  std::string_view line, value;
  while (lines.Next(line)) {
    if (!KeyValue(line, "SigCgt", value)) continue;
    // Sixteen hex digits per 64 signals; signal n is bit n - 1 counted from the right.
    const size_t digit = size_t(signal - 1) / 4;
    // A signal below 1, or one beyond the digits present, gives false. Only the first SigCgt line
    // is read.
    if (signal < 1 || digit >= value.size()) return false;
    uintptr_t nibble = 0;
    if (!ParseHex(value.substr(value.size() - 1 - digit, 1), nibble)) return false;
    return (nibble >> ((signal - 1) % 4)) & 1;
  }
  return false;
}

char ThreadStateLetter(std::string_view stat) {
  // The name in brackets may itself hold ")" and blanks: the state follows the last ")".
  const size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return 0;
  std::string_view rest = stat.substr(close + 1);
  std::string_view state = NextField(rest);
  // The state must be a single character after the last ")": "12 (a) b) S 1" gives 'S'.
  return state.size() == 1 ? state.front() : 0;
}

std::string SharedObjectVersion(std::string_view fileName) {
  // Takes everything after the last ".so.": "libc.so.6" gives "6", while "libx.so.1a" and
  // "libx.so." give "" because the rest must be only digits and dots.
  const size_t so = fileName.rfind(".so.");
  if (so == std::string_view::npos) return {};
  std::string_view version = fileName.substr(so + 4);
  if (version.empty() || version.find_first_not_of("0123456789.") != std::string_view::npos) return {};
  return std::string(version);
}

std::string MessagesLocaleName(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    // Unset and empty variables are both skipped. The first one that is set ends the search, even
    // when it is neutral: LC_ALL="C" with LANG="de_DE.UTF-8" gives "".
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name = value;
    const bool neutral = name == "C" || name == "POSIX" || name.starts_with("C.");
    return neutral ? std::string() : std::string(name);
  }
  return {};
}
