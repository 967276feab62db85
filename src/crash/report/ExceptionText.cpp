/*
 * Turns an exception object into plain facts (its class lineage and its message), and turns those
 * facts into the report's class and message texts, each falling back to "Unknown".
 */
#include "crash/report/ExceptionText.h"

#include <strings.h>

#include "base/Exceptions.h"

namespace {

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool CarriesMessage(const TExceptionFacts& exception) {
  for (const std::string& name : exception.lineage) {
    // Names compare without regard to case, and a match anywhere in the lineage counts, so
    // descendants carry a message too.
    if (SameName(name, "FbxException") || SameName(name, "Exception") || SameName(name, "std::exception")) {
      return true;
    }
  }
  return false;
}

}  // namespace

TExceptionFacts FactsOfException(const Exception& exception) {
  TExceptionFacts facts;
  facts.present = true;
  for (const ExceptionClass* c = &exception.Class(); c != nullptr; c = c->parent) {
    facts.lineage.emplace_back(c->name);
  }
  facts.message = exception.what();  // a fault keeps its text in the object itself
  return facts;
}

TExceptionFacts FactsOfOtherObject(std::string className) {
  TExceptionFacts facts;
  facts.present = true;
  facts.lineage.push_back(std::move(className));
  return facts;
}

std::string ExceptionClassText(const TExceptionFacts& exception) {
  if (!exception.present || exception.lineage.empty() || exception.lineage.front().empty()) {
    return "Unknown";
  }
  return exception.lineage.front();
}

std::string ExceptionMessageText(const TExceptionFacts& exception) {
  std::string raw;
  if (exception.present && !exception.lineage.empty()) {
    raw = CarriesMessage(exception) ? exception.message : exception.lineage.front();
  }
  std::string text;
  for (char c : raw) {
    // Bytes below 32 (control characters) are dropped; bytes of 128 and above pass through.
    if (static_cast<unsigned char>(c) >= 32) text += c;
  }
  return text.empty() ? "Unknown" : text;
}

std::string ReportedMessage(const std::string& messageText) {
  const size_t lastOther = messageText.find_last_not_of(".!");
  // For "Done", lastOther is 3 and keep is 5, past the end, so substr keeps everything and the
  // result is "Done.". For "!!" no other character is found, keep is 1, and the result is "!.".
  const size_t keep = lastOther == std::string::npos ? 1 : lastOther + 2;
  return messageText.substr(0, keep) + ".";
}
