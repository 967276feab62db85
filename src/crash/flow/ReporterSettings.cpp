/*
 * Keeps the live reporter settings and reads and writes single fields by name. A table pairs each
 * field's name with a pointer to its member, tagged as bool, int or text. Setting, encoding and
 * decoding all walk that table and dispatch through std::visit to Assign or Render. The live
 * record is built from ProgramReporterSettings on first use and replaced wholesale by
 * UseReporterSettings.
 */
#include "crash/flow/ReporterSettings.h"

#include <charconv>
#include <cstddef>
#include <variant>

namespace {

struct TextField {
  std::string ReporterSettings::*member;
  // Cut length in bytes applied by Assign.
  size_t capacity;
};
using FieldRef = std::variant<bool ReporterSettings::*, int ReporterSettings::*, TextField>;

struct NamedField {
  std::string_view name;
  FieldRef field;
};

// BOOL_FIELD and INT_FIELD expand alike; the member pointer's type picks the variant alternative.
// The stringized member is the field's text name.
#define BOOL_FIELD(name) NamedField{#name, &ReporterSettings::name}
#define INT_FIELD(name) NamedField{#name, &ReporterSettings::name}
#define TEXT_FIELD(name, capacity) NamedField{#name, TextField{&ReporterSettings::name, capacity}}

// The table order is the encoding order. A field left out of the table can neither be set by name
// nor reach the helper process.
const NamedField Fields[] = {
    BOOL_FIELD(ReporterEnabled),         BOOL_FIELD(PatchRuntime),
    INT_FIELD(FreezeTimeoutMs),          BOOL_FIELD(ShowExceptionBox),
    BOOL_FIELD(PauseThreads),            BOOL_FIELD(SaveWithoutAsking),
    BOOL_FIELD(MailWithoutAsking),       BOOL_FIELD(ClipboardCopy),
    BOOL_FIELD(CountdownOnContinue),     INT_FIELD(RestartCondition),
    INT_FIELD(CloseCondition),           INT_FIELD(CountdownSeconds),
    TEXT_FIELD(MailRecipients, 75),      TEXT_FIELD(MailSubject, 50),
    BOOL_FIELD(AttachBugReport),         BOOL_FIELD(DeleteBugReportAfterMail),
    BOOL_FIELD(MailViaMx),               BOOL_FIELD(MailViaSmtpServer),
    BOOL_FIELD(MailViaMapi),             BOOL_FIELD(MailViaMailto),
    TEXT_FIELD(SmtpServer, 50),          INT_FIELD(SmtpPort),
    TEXT_FIELD(SmtpAccount, 50),         TEXT_FIELD(SmtpPassword, 75),
    TEXT_FIELD(TextMailSent, 200),       TEXT_FIELD(TextMailFailed, 200),
    TEXT_FIELD(ReportFileName, 255),     INT_FIELD(ReportFileMaxSize),
    TEXT_FIELD(BoxTitle, 100),           TEXT_FIELD(TextError, 255),
    TEXT_FIELD(TextFrozen, 255),         TEXT_FIELD(CaptionMail, 30),
    TEXT_FIELD(CaptionSave, 30),         TEXT_FIELD(CaptionPrint, 30),
    TEXT_FIELD(CaptionShow, 30),         TEXT_FIELD(CaptionContinue, 30),
    TEXT_FIELD(CaptionRestart, 30),      TEXT_FIELD(CaptionClose, 30),
    BOOL_FIELD(DetailsAtStart),          BOOL_FIELD(ReportAllThreads),
    BOOL_FIELD(ReportModules),           BOOL_FIELD(ReportHardware),
    BOOL_FIELD(HideItemsWithoutLine),    BOOL_FIELD(ShowRelativeAddresses),
    BOOL_FIELD(ShowRelativeLines),       BOOL_FIELD(SkipChainSelection),
    BOOL_FIELD(ReportCommandLine),       BOOL_FIELD(OwnerDrawnButtons),
    BOOL_FIELD(ResetFpuAfterException),  TEXT_FIELD(VersionTextRef, 255),
};

#undef BOOL_FIELD
#undef INT_FIELD
#undef TEXT_FIELD

struct Assign {
  ReporterSettings& settings;
  std::string_view value;

  bool operator()(bool ReporterSettings::*member) const {
    // Only "0" and "1" are accepted; "true" or an empty value fails and leaves the field as it
    // was.
    if (value != "0" && value != "1") return false;
    settings.*member = value == "1";
    return true;
  }
  bool operator()(int ReporterSettings::*member) const {
    int number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole value must be digits with an optional "-": "12" is taken, but "12ms", "+5", "" and
    // out-of-range numbers are refused.
    if (error != std::errc() || end != value.data() + value.size()) return false;
    settings.*member = number;
    return true;
  }
  bool operator()(const TextField& text) const {
    // The cut is in bytes; an 80-byte MailRecipients value keeps its first 75.
    settings.*text.member = std::string(value.substr(0, text.capacity));
    return true;
  }
};

// The text form of one field, as SetReporterField reads it back.
struct Render {
  const ReporterSettings& settings;
  std::string operator()(bool ReporterSettings::*member) const {
    return settings.*member ? "1" : "0";
  }
  std::string operator()(int ReporterSettings::*member) const {
    return std::to_string(settings.*member);
  }
  std::string operator()(const TextField& text) const { return settings.*text.member; }
};

// A function-local static, so it is built on the first call.
ReporterSettings& Current() {
  static ReporterSettings settings = ProgramReporterSettings();
  return settings;
}

}  // namespace

ReporterSettings ProgramReporterSettings() { return ReporterSettings{}; }

bool SetReporterField(ReporterSettings& settings, std::string_view field, std::string_view value) {
  for (const NamedField& named : Fields) {
    // The name must match exactly, letter case included; the first entry with that name decides.
    if (named.name == field) return std::visit(Assign{settings, value}, named.field);
  }
  return false;
}

std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  auto matchesAt = [&](size_t at) {
    // at is always below text.size(), so this subtraction cannot wrap, and the check keeps the
    // comparison inside text.
    if (text.size() - at < placeholder.size()) return false;
    for (size_t k = 0; k < placeholder.size(); ++k)
      if (lower(text[at + k]) != lower(placeholder[k])) return false;
    return true;
  };
  // An empty placeholder would match at every position without advancing, so the text is returned
  // unchanged.
  if (placeholder.empty()) return std::string(text);
  std::string out;
  for (size_t at = 0; at < text.size();) {
    // Text put in is never scanned again. For example, "%AppName%.txt" with "tool" gives
    // "tool.txt".
    if (matchesAt(at)) {
      out += value;
      at += placeholder.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

// Example: SmtpPort 25 is encoded as "SmtpPort", NUL, "25", NUL.
std::string EncodeReporterSettings(const ReporterSettings& settings) {
  std::string encoded;
  for (const NamedField& named : Fields) {
    encoded.append(named.name).push_back('\0');
    encoded.append(std::visit(Render{settings}, named.field)).push_back('\0');
  }
  return encoded;
}

// Fields are set pair by pair, so on a failure the pairs before it stay applied. A trailing name
// without its value's NUL fails.
bool DecodeReporterSettings(std::string_view encoded, ReporterSettings& settings) {
  while (!encoded.empty()) {
    const size_t nameEnd = encoded.find('\0');
    if (nameEnd == std::string_view::npos) return false;
    const size_t valueEnd = encoded.find('\0', nameEnd + 1);
    if (valueEnd == std::string_view::npos) return false;
    const std::string_view name = encoded.substr(0, nameEnd);
    const std::string_view value = encoded.substr(nameEnd + 1, valueEnd - nameEnd - 1);
    if (!SetReporterField(settings, name, value)) return false;
    encoded.remove_prefix(valueEnd + 1);
  }
  return true;
}

const ReporterSettings& CurrentReporterSettings() { return Current(); }

// This copies into the one static record, so references obtained from CurrentReporterSettings see
// the new values.
void UseReporterSettings(const ReporterSettings& settings) { Current() = settings; }
