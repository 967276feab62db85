/*
 * Offers two ways to hand a report to the user's mail program. SendMailClientMail runs xdg-email
 * with subject, body, attachments and bare addresses, then waits for its exit code. SendMailtoMail
 * asks xdg-mime for the mailto handler's desktop file and finds it in the XDG data folders. It
 * turns the file's Exec line into arguments carrying the mailto URL and starts them without
 * waiting. The Exec line is parsed in two passes: key-file escapes first, then quoting and field
 * codes.
 */
#include "crash/mail/MailClientRoute.h"

#include <cstdlib>

#include "base/FileBytes.h"
#include "crash/mail/MailText.h"
#include "base/Process.h"

namespace {
constexpr size_t kMaxMailtoLength = 32766;

// The data folders of the XDG base directories, user's first.
std::vector<std::string> DataFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  // An empty XDG_DATA_HOME counts as unset. With HOME also unset, no user folder is listed.
  if (home && *home) {
    folders.push_back(home);
  } else if (const char* user = std::getenv("HOME")) {
    folders.push_back(std::string(user) + "/.local/share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  for (const std::string& dir : ListItems(dirs && *dirs ? dirs : "/usr/local/share:/usr/share", ':')) {
    folders.push_back(dir);
  }
  return folders;
}

// The Exec value of the [Desktop Entry] group of a desktop file.
std::optional<std::string> ExecOfDesktopEntry(const std::string& text) {
  bool inEntry = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    // Every group header switches the state, so Exec lines of other groups are ignored; the first
    // Exec in [Desktop Entry] wins.
    if (!line.empty() && line.front() == '[') {
      inEntry = line == "[Desktop Entry]";
    } else if (inEntry && line.substr(0, 5) == "Exec=") {
      return std::string(line.substr(5));
    }
  }
  return std::nullopt;
}

// The handler's command: xdg-mime names its desktop file, found in the data folders.
std::optional<std::string> MailtoHandlerExec() {
  auto query = SpawnAndCapture({"xdg-mime", "query", "default", "x-scheme-handler/mailto"});
  if (!query || query->exitCode != 0) return std::nullopt;
  // Only the first line of the output is the desktop file id. An id containing '/' is refused, so
  // the path stays inside an applications folder.
  std::string id = query->output.substr(0, query->output.find_first_of("\r\n"));
  if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
  for (const std::string& folder : DataFolders()) {
    std::string text;
    // The first folder holding a readable file decides, even when that file has no Exec line.
    if (ReadFileBytes(folder + "/applications/" + id, text) == 0) return ExecOfDesktopEntry(text);
  }
  return std::nullopt;
}

// Appends an unquoted word to arg with its field codes expanded: %u and %U to the URL
// (noted in usedUrl), %% to "%", others to nothing.
void AppendFieldCodes(std::string_view word, const std::string& url, std::string& arg, bool& usedUrl) {
  for (size_t i = 0; i < word.size(); ++i) {
    // A '%' ending the word is kept as it is. Unknown codes such as %f are dropped with their
    // letter.
    if (word[i] != '%' || i + 1 == word.size()) {
      arg += word[i];
      continue;
    }
    char code = word[++i];
    if (code == '%') {
      arg += '%';
    } else if (code == 'u' || code == 'U') {
      arg += url;
      usedUrl = true;
    }
  }
}
}  // namespace

std::vector<std::string> MailClientCommand(std::string_view recipients, std::string_view subject,
                                           std::string_view body, std::string_view attachments) {
  std::vector<std::string> command{"xdg-email", "--subject", std::string(subject), "--body", std::string(body)};
  for (const std::string& file : ListItems(CleanList(attachments, kAttachmentSeparator), kAttachmentSeparator)) {
    command.push_back("--attach");
    command.push_back(file);
  }
  for (const std::string& item : ListItems(CleanList(recipients, kRecipientSeparator), kRecipientSeparator)) {
    // Only the address part of each recipient is passed, without any display name.
    command.push_back(SplitMailAddress(item).address);
  }
  return command;
}

MailResult SendMailClientMail(std::string_view recipients, std::string_view subject,
                              std::string_view body, bool silent, std::string_view attachments) {
  // In silent mode nothing is started, since this route needs the user.
  if (silent) return MailResult::NotDelivered;
  std::optional<int> exit = SpawnAndWait(MailClientCommand(recipients, subject, body, attachments));
  // A process that could not be started or waited for gives an empty optional, which is not 0 and
  // counts as not delivered.
  return exit == 0 ? MailResult::Delivered : MailResult::NotDelivered;
}

std::string MailtoAddress(std::string_view recipients, std::string_view subject, std::string_view body) {
  static const std::string kEscaped = std::string("\n\r \"#%+<>?");
  std::string address = "mailto:" + CleanList(recipients, kRecipientSeparator) +
                        "?subject=" + EscapeChars(subject, kEscaped, '%') +
                        "&body=" + EscapeChars(body, kEscaped, '%');
  if (address.size() > kMaxMailtoLength) {
    size_t cut = kMaxMailtoLength;
    // The cut avoids splitting an escape: if the last kept character is '%', one more is dropped;
    // if it is the one before, two are. For an address ending "...%2" at the limit, the cut
    // removes "%2".
    if (address[cut - 1] == '%') cut -= 1;
    else if (address[cut - 2] == '%') cut -= 2;
    address.resize(cut);
  }
  return address;
}

std::optional<std::vector<std::string>> DesktopExecCommand(std::string_view exec, const std::string& url) {
  // The escapes of the key file format first; others stay for the quoting rules.
  std::string value;
  for (size_t i = 0; i < exec.size(); ++i) {
    char next = i + 1 < exec.size() ? exec[i + 1] : '\0';
    char unescaped = next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r'
                   : next == '\\' ? '\\' : '\0';
    if (exec[i] == '\\' && unescaped) {
      value += unescaped;
      ++i;
    } else {
      value += exec[i];
    }
  }
  std::vector<std::string> command;
  bool usedUrl = false;
  size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ' || value[i] == '\t') {
      ++i;
      continue;
    }
    std::string arg;
    bool quoted = false;
    while (i < value.size() && value[i] != ' ' && value[i] != '\t') {
      if (value[i] == '"') {
        // Inside quotes only \" \` \$ \\ are escapes, and field codes are not expanded.
        quoted = true;
        size_t close = ++i;
        while (close < value.size() && value[close] != '"') {
          bool escape = value[close] == '\\' && close + 1 < value.size() &&
                        std::string_view("\"`$\\").find(value[close + 1]) != std::string_view::npos;
          if (escape) ++close;
          arg += value[close++];
        }
        // An unclosed quote makes the whole Exec line unusable.
        if (close >= value.size()) return std::nullopt;
        i = close + 1;
        continue;
      }
      // Unquoted stretches end at a blank or at a quote, so a"b"c joins into one argument "abc".
      size_t end = value.find_first_of(" \t\"", i);
      if (end == std::string::npos) end = value.size();
      AppendFieldCodes(std::string_view(value).substr(i, end - i), url, arg, usedUrl);
      i = end;
    }
    // A word made only of dropped codes, e.g. %f, vanishes, but "" stays as an empty argument.
    if (!arg.empty() || quoted) command.push_back(arg);
  }
  if (command.empty()) return std::nullopt;
  // Without %u or %U the URL is appended: Exec "app --compose" gives {"app", "--compose", url},
  // while "app %u" puts it in place.
  if (!usedUrl) command.push_back(url);
  return command;
}

bool SendMailtoMail(std::string_view recipients, std::string_view subject, std::string_view body) {
  std::optional<std::string> exec = MailtoHandlerExec();
  if (!exec) return false;
  auto command = DesktopExecCommand(*exec, MailtoAddress(recipients, subject, body));
  // True only when an Exec line was found and parsed and SpawnDetached reported success; nothing
  // waits for the handler to finish.
  return command && SpawnDetached(*command);
}
