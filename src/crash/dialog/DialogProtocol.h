#pragma once
// What the crashed process and the dialog helper (FaultboxDialog) say to each other.
//
// The crashed process writes messages into the helper's standard input: any number of
// progress updates while the report is being composed, then one dialog request, and for
// a freeze dialog later perhaps the note that the main thread answers again. The helper
// writes one answer byte into its standard output when the user has decided. A helper
// that ends without an answer counts as a close request.
//
// A message is a tag byte, a 32-bit little-endian length and that many bytes.
// Plain C++; encoding allocates, so none of it may run in a signal handler.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crash/dialog/DialogButtons.h"

enum class HelperMessage : uint8_t {
  Progress = 1,   // per mille of the report composed, 16 bits; the first one shows the bar
  Request = 2,    // a DialogRequest: the progress bar goes, the dialog opens
  Recovered = 3,  // the frozen main thread answers again: a freeze dialog closes
};

enum class HelperAnswer : uint8_t { Continue = 'c', Restart = 'r', Close = 'x' };

// Everything the dialog needs; texts are final (placeholders already replaced).
struct DialogRequest {
  bool frozen = false;
  bool canContinue = true;
  bool closeConditionMet = false;    // the close condition holds for this exception
  bool restartConditionMet = false;  // the restart condition holds
  bool detailsAtStart = false;
  bool clipboardCopy = false;
  bool countdownOnContinue = false;
  bool ownerDrawnButtons = true;
  int32_t countdownSeconds = 60;
  int32_t reportFileMaxSize = 50000;
  std::string title;   // the window caption
  std::string text;    // the message above the buttons
  std::string report;
  std::array<std::string, kButtonCount> captions;  // by button id; empty: no button
  std::string reportFile;            // full path; a relative name placed in the program's folder
  bool reportFileRelative = false;   // the save dialog opens with it
  std::string settings;  // the reporter's settings (EncodeReporterSettings), for the mail
  bool operator==(const DialogRequest&) const = default;
};

// One framed message.
std::string EncodeMessage(HelperMessage tag, std::string_view body);
std::string EncodeRequest(const DialogRequest& request);  // the body of a Request
std::string EncodeProgress(uint16_t perMille);            // the body of a Progress

// Splits framed messages off the front of a growing buffer, as they come from a pipe.
class MessageSplitter {
public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message, removed from the buffer; nothing until one is complete.
  std::optional<std::pair<HelperMessage, std::string>> Next();
  // True when the bytes seen cannot be a message (unknown tag or absurd length).
  bool Broken() const { return broken_; }

private:
  std::string buffer_;
  bool broken_ = false;
};

std::optional<DialogRequest> DecodeRequest(std::string_view body);
std::optional<uint16_t> DecodeProgress(std::string_view body);
