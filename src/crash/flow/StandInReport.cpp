#include "crash/flow/StandInReport.h"

#include <ctime>

#include "base/Exceptions.h"
#include "crash/flow/RaisedStack.h"
#include "crash/maps/MapFile.h"
#include "crash/threads/ThreadRegistry.h"

namespace {

std::string Line(const char* label, const std::string& value) {
  std::string line = label;
  // resize also cuts labels over 19 characters. "thread" gets 13 spaces, so every colon lands in
  // column 20.
  line.resize(19, ' ');
  return line + ": " + value + "\r\n";
}

std::string DateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d, %H:%M:%S", &local);
  return text;
}

}  // namespace

std::string ComposeStandInReport(const ExceptionRequest& request) {
  std::string report = Line("date/time", DateTime());
  // A frozen request carries the freeze message instead of an exception class and message.
  if (request.frozen) {
    report += Line("exception message", "The application seems to be frozen.");
  } else if (request.object != nullptr) {
    report += Line("exception class", request.object->ClassName());
    report += Line("exception message", request.object->what());
  }
  report += Line("exception address", DescribeAddress(request.address));
  ThreadTitleInfo thread = ThreadTitle(request.threadId, true);
  report += Line("thread", thread.title);
  if (request.raised != nullptr) {
    report += "raised at:\r\n";
    for (size_t i = 0; i < request.raised->count; ++i) {
      report += "  " + DescribeAddress(request.raised->frames[i]) + "\r\n";
    }
  }
  return report;
}
