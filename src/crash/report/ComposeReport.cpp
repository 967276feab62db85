/*
 * Builds the crash report text from the request, the options and the source callbacks: first the
 * header from headerFacts, then the thread blocks, then the module and hardware lists when the
 * options ask for them. Each stage runs in its own try block, and its catch turns a failure into
 * an internal-error line that names the routine, so whatever was composed before the failure is
 * kept. The callbacks do all the reading of the system; the code here only orders the calls and
 * joins their text with kBreak.
 */
#include "crash/report/ComposeReport.h"

#include <algorithm>

#include "crash/report/ReportFormat.h"

namespace {

// Held as a std::string so that expressions such as caption + kBreak, with a C string on the left,
// build strings.
const std::string kBreak(kReportLineBreak);

// Called from inside catch handlers, so it must not throw itself: a missing callback or one that
// throws gives 0, and then no address is shown.
uintptr_t CaughtAddress(const TReportSources& sources) {
  try {
    return sources.caughtExceptionAddress ? sources.caughtExceptionAddress() : 0;
  } catch (...) {
    return 0;
  }
}

// A list section: its text, or its caption and the internal error when it fails.
std::string ListSection(const std::function<std::string()>& list, const char* caption, const char* routine,
                        const TReportSources& sources) {
  try {
    return list();
  } catch (...) {
    return caption + kBreak + InternalErrorText(routine, sources);
  }
}

THeaderSubject SubjectOf(const TReportRequest& request, const TReportOptions& options) {
  THeaderSubject subject;
  subject.frozen = request.frozen;
  subject.exception = request.exception;
  subject.textFrozen = options.textFrozen;
  subject.versionText = options.versionText;
  subject.reportCommandLine = options.reportCommandLine;
  return subject;
}

// For example, title "Main", suspended, priority -5 gives two breaks, then "Main: <suspended>
// <priority:-5>", then a break.
std::string MarkedTitleLine(const std::string& title, const TThreadMarks& marks) {
  std::string line = kBreak + kBreak + title + ":";
  if (marks.suspended) line += " <suspended>";
  if (marks.priority != 0) line += " <priority:" + std::to_string(marks.priority) + ">";
  return line + kBreak;
}

// Puts the creator line above the creator's address line, which the trace wrote last.
std::string WithCreatorLine(std::string stack, const std::string& creatorTitle) {
  // The inserted text starts with a break, so putting it before the last break makes the creator
  // line a line of its own, directly above the trace's final line. A trace without any break gets
  // it at the very start.
  const size_t lastBreak = stack.rfind(kBreak);
  const size_t at = lastBreak == std::string::npos ? 0 : lastBreak;
  stack.insert(at, kBreak + ">> created by " + creatorTitle + " at:");
  return stack;
}

}  // namespace

std::string InternalErrorText(const std::string& routine, const TReportSources& sources) {
  std::string text = ">> internal error in " + routine;
  const uintptr_t address = CaughtAddress(sources);
  if (address != 0) {
    try {
      text += ":" + kBreak + sources.describeAddress(address);
    } catch (...) {
    }
  }
  return text;
}

std::string ThreadStackSection(pid_t thread, bool exceptionThread, const TReportRequest& request,
                               const TReportOptions& options, const TReportSources& sources) {
  // An empty title leaves the thread out of the report entirely, with no blank lines.
  const ThreadTitleInfo title = sources.threadTitle(thread, exceptionThread);
  if (title.title.empty()) return {};
  try {
    std::string block = MarkedTitleLine(title.title, sources.threadMarks(thread));
    TStackRequest stack;
    stack.exceptionThread = exceptionThread;
    stack.startIsException = exceptionThread;
    stack.rawStart = exceptionThread && request.rawStart;
    stack.creatorAddress = title.creatorAddress;
    // The deadline is fixed before the thread is stopped, so the wait for it also counts against
    // stackTimeLimit.
    stack.deadline = std::chrono::steady_clock::now() + options.stackTimeLimit;
    std::string trace;
    auto traceFrom = [&](const TThreadRegisters& registers) {
      stack.stackBegin = registers.stackPointer;
      stack.framePointer = registers.framePointer;
      stack.startAddress = registers.instruction;
      // For the crashed thread the request overrides the registers: its nonzero stack and frame
      // pointers replace them, and the start is always the exception address.
      if (exceptionThread) {
        if (request.stackPointer != 0) stack.stackBegin = request.stackPointer;
        if (request.framePointer != 0) stack.framePointer = request.framePointer;
        stack.startAddress = request.exceptionAddress;
      }
      stack.stackEnd = sources.stackEnd(stack.stackBegin);
      trace = sources.traceStack(stack);
    };
    bool readable = false;
    if (exceptionThread && request.stackPointer != 0) {
      // The crashed thread waits for its request: where it failed is known already.
      traceFrom(TThreadRegisters{});
      readable = true;
    } else {
      readable = sources.withStoppedThread(thread, traceFrom);
    }
    if (!readable) {
      block += ">> stack not accessible";
      if (exceptionThread) {
        block += ", exception location: " + kBreak + sources.describeAddress(request.exceptionAddress);
      }
      return block;
    }
    // The creator is looked up with forceShow true, so it gets a title even where it would
    // otherwise be hidden.
    if (title.creatorAddress != 0) {
      trace = WithCreatorLine(std::move(trace), sources.threadTitle(title.creatorThread, true).title);
    }
    return block + trace;
  } catch (...) {
    // The title is repeated without marks, since reading the marks may be what threw.
    return kBreak + kBreak + title.title + ":" + kBreak + InternalErrorText("GetThreadStack", sources);
  }
}

std::string ThreadsSection(const TReportRequest& request, const TReportOptions& options,
                           const TReportSources& sources) {
  std::string section;
  try {
    if (!request.frozen) section += ThreadStackSection(request.crashedThread, true, request, options, sources);
    // The crashed thread comes first unless the report is frozen. The main thread follows, skipped
    // only when it is the crashed thread of a report that is not frozen.
    if (request.frozen || request.crashedThread != sources.mainThread) {
      section += ThreadStackSection(sources.mainThread, false, request, options, sources);
    }
    if (options.reportAllThreads) {
      // The remaining threads follow in the system's order, leaving out those already shown and
      // the unlisted ones.
      for (pid_t thread : sources.listThreads()) {
        if (thread == sources.mainThread || thread == request.crashedThread) continue;
        if (std::find(sources.unlistedThreads.begin(), sources.unlistedThreads.end(), thread) !=
            sources.unlistedThreads.end()) {
          continue;
        }
        section += ThreadStackSection(thread, false, request, options, sources);
      }
    }
  } catch (...) {
    section += kBreak + kBreak + InternalErrorText("GetThreadReport", sources);
  }
  return section;
}

std::string ComposeReport(const TReportRequest& request, const TReportOptions& options,
                          const TReportSources& sources) {
  std::string report;
  try {
    report += ComposeHeader(sources.headerFacts(), SubjectOf(request, options));
    report += ThreadsSection(request, options, sources);
    if (options.reportModules) {
      report += kBreak + kBreak + ListSection(sources.moduleList, "modules:", "GetModuleReport", sources);
    }
    if (options.reportHardware) {
      report += kBreak + kBreak + ListSection(sources.hardwareList, "hardware:", "GetHardwareList", sources);
    }
  } catch (...) {
    report += kBreak + kBreak + "An exception occurred during composing the bug report.";
    if (const uintptr_t address = CaughtAddress(sources); address != 0) report += " " + DollarHex(address);
  }
  return report;
}
