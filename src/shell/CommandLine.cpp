/*
 * Builds and parses command lines under Windows quoting rules. SplitArguments applies these rules:
 * blanks outside quotes separate arguments, and 2n backslashes before a quote give n backslashes
 * and toggle quoting. 2n+1 backslashes give n and a literal quote, and a doubled quote inside
 * quotes gives one quote. ConfigPathArgument quotes a path only when it needs it, so the path
 * comes back from SplitArguments as one argument. SplitCommandLine takes the program name first
 * and passes the rest to SplitArguments.
 */
#include "shell/CommandLine.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}
}  // namespace

// For example, `a "b c" d\"e` splits to a, b c and d"e, and `""` gives one empty argument.
std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> arguments;
  size_t at = SkipBlanks(text, 0);
  while (at < text.size()) {
    std::string argument;
    bool quoted = false;
    while (at < text.size() && (quoted || !IsBlank(text[at]))) {
      char c = text[at];
      if (c == '\\') {
        size_t backslashes = 0;
        while (at < text.size() && text[at] == '\\') ++backslashes, ++at;
        if (at < text.size() && text[at] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) argument += '"', ++at;
        } else {
          argument.append(backslashes, '\\');
        }
      } else if (c == '"') {
        if (quoted && at + 1 < text.size() && text[at + 1] == '"') {
          argument += '"';
          at += 2;
        } else {
          quoted = !quoted;
          ++at;
        }
      } else {
        argument += c;
        ++at;
      }
    }
    arguments.push_back(std::move(argument));
    at = SkipBlanks(text, at);
  }
  return arguments;
}

std::string ConfigPathArgument(const std::string& argument) {
  if (argument.find_first_of(" \t\"") == std::string::npos) return argument;
  // A path already wrapped in one pair of quotes, with none inside, is returned unchanged.
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"' &&
      argument.find('"', 1) == argument.size() - 1) {
    return argument;
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes before a quote would escape it: double them, then escape the quote.
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  // For example, `C:\a b\` becomes `"C:\a b\\"`: the trailing backslash is doubled so it does not
  // escape the closing quote.
  quoted.append(backslashes, '\\');  // before the closing quote
  return quoted + '"';
}

std::string CompactorCommandLine(const std::string& compactorPath, const std::string& cfgPath) {
  // The compactor path is joined as it is, without quotes.
  return compactorPath + " " + ConfigPathArgument(cfgPath);
}

CommandLine SplitCommandLine(std::string_view line,
                             const std::function<bool(const std::string&)>& namesProgram) {
  size_t start = SkipBlanks(line, 0);
  CommandLine result;
  size_t rest = line.size();
  // A quoted program name runs to the next quote, with no escapes; an unclosed quote takes the
  // rest of the line.
  if (start < line.size() && line[start] == '"') {
    size_t close = line.find('"', start + 1);
    size_t end = close == std::string_view::npos ? line.size() : close;
    result.program = std::string(line.substr(start + 1, end - start - 1));
    rest = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    // Candidates end before each run of blanks, and the last one is the whole line
    // without trailing blanks, as the Windows loader tries them.
    size_t firstEnd = std::string_view::npos;
    size_t at = start;
    while (at < line.size()) {
      while (at < line.size() && !IsBlank(line[at])) ++at;
      if (firstEnd == std::string_view::npos) firstEnd = at;
      std::string candidate(line.substr(start, at - start));
      if (namesProgram(candidate)) {
        result.program = std::move(candidate);
        rest = at;
        break;
      }
      at = SkipBlanks(line, at);
    }
    // When namesProgram accepts no candidate, the first word without blanks is taken as the
    // program.
    if (result.program.empty() && firstEnd != std::string_view::npos) {
      result.program = std::string(line.substr(start, firstEnd - start));
      rest = firstEnd;
    }
  }
  result.arguments = SplitArguments(line.substr(rest));
  return result;
}
