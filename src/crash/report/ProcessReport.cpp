#include "crash/report/ProcessReport.h"

#include <future>
#include <mutex>
#include <optional>
#include <vector>

#include "base/Exceptions.h"
#include "crash/flow/CaughtException.h"
#include "crash/flow/RaisedStack.h"
#include "crash/maps/MapFile.h"
#include "crash/report/ComposeReport.h"
#include "crash/report/HardwareList.h"
#include "crash/report/HeaderSources.h"
#include "crash/report/ModuleList.h"
#include "crash/report/ThreadCapture.h"
#include "crash/stack/TraceStack.h"

namespace {

struct TStartupData {
  TStartupFacts facts;
  std::vector<THardwareDevice> hardware;
};

struct TProcessStartup {
  // Read on a thread of its own beside the start-up (enumerating the devices takes tens
  // of milliseconds); a report waits for it.
  std::shared_future<TStartupData> data;
  std::mutex displayLock;  // the display mode comes later, from the main thread
  std::optional<TDisplayMode> display;
};

TProcessStartup& Startup() {
  static TProcessStartup startup;
  return startup;
}

// Thrown from the trace's progress when the thread's time is up; the tracer turns it
// into its internal-error line.
struct TTraceTimeUp {};

TTraceOptions TraceOptionsOf(const ReporterSettings& settings) {
  TTraceOptions options;
  options.hideItemsWithoutLine = settings.HideItemsWithoutLine;
  options.showRelativeAddresses = settings.ShowRelativeAddresses;
  options.showRelativeLines = settings.ShowRelativeLines;
  options.skipChainSelection = settings.SkipChainSelection;
  return options;
}

// The exception thread of a language exception is traced from the frames recorded when
// it was raised (outermost first for the tracer), cut at the raise routine: the frames
// between the raise and the handler are gone from the stack by now.
std::string TraceForReport(const TStackRequest& stack, const ExceptionRequest& request,
                           const ReporterSettings& settings, const TTraceProgress& showProgress) {
  TTraceInput input;
  input.stackBegin = stack.stackBegin;
  input.stackEnd = stack.stackEnd;
  input.framePointer = stack.framePointer;
  input.startAddress = stack.startAddress;
  input.startIsException = stack.startIsException;
  input.creatorAddress = stack.creatorAddress;
  input.options = TraceOptionsOf(settings);
  input.options.keepRawStart = stack.rawStart;
  std::vector<TRecordedItem> recorded;
  if (stack.exceptionThread && request.raised != nullptr && request.raised->count > 0) {
    const RaisedStack& raised = *request.raised;
    if (raised.itemCount > 0) {
      recorded.assign(raised.items, raised.items + raised.itemCount);
      recorded.push_back({1, raised.address});  // the raise point, innermost
    } else {
      for (size_t i = raised.count; i-- > 0;) recorded.push_back({1, raised.frames[i]});
    }
    input.recorded = recorded.data();
    input.recordedCount = recorded.size();
    input.options.cutAtThrow = true;
  }
  input.progress = [deadline = stack.deadline, &showProgress](int perMille, bool showBar) {
    if (std::chrono::steady_clock::now() > deadline) throw TTraceTimeUp();
    if (showProgress) showProgress(perMille, showBar);
  };
  return TraceStack(input).text;
}

TReportRequest ReportRequestOf(const ExceptionRequest& request) {
  TReportRequest report;
  report.frozen = request.frozen;
  if (request.object != nullptr) {
    report.exception = FactsOfException(*request.object);
    report.rawStart = request.object->InheritsFrom("EExternal");
  }
  report.exceptionAddress = request.address;
  report.crashedThread = request.threadId;
  report.stackPointer = request.stackPointer;
  report.framePointer = request.framePointer;
  return report;
}

TReportOptions ReportOptionsOf(const ReporterSettings& settings) {
  TReportOptions options;
  options.reportAllThreads = settings.ReportAllThreads;
  options.reportModules = settings.ReportModules;
  options.reportHardware = settings.ReportHardware;
  options.reportCommandLine = settings.ReportCommandLine;
  options.versionText = settings.VersionTextRef;
  options.textFrozen = settings.TextFrozen;
  return options;
}

}  // namespace

void PrepareProcessReport() {
  // Once per process: the facts do not change, and the start is the program's.
  if (!Startup().data.valid()) {
    const int64_t start = SystemMilliseconds();
    Startup().data = std::async(std::launch::async, [start] {
                       return TStartupData{CaptureStartupFacts(start), ScanHardware()};
                     }).share();
  }
  InstallThreadCapture();
}

void SetReportDisplayMode(const TDisplayMode& mode) {
  const std::lock_guard<std::mutex> lock(Startup().displayLock);
  Startup().display = mode;
}

std::string ComposeProcessReport(const ExceptionRequest& request, const ReporterSettings& settings,
                                 const TTraceProgress& showProgress) {
  // The stack walker's caches and the thread capture serve one report at a time.
  static std::mutex oneAtATime;
  const std::lock_guard<std::mutex> lock(oneAtATime);
  TReportSources sources;
  const TStartupData startup = Startup().data.valid() ? Startup().data.get() : TStartupData{};
  sources.headerFacts = [&startup] {
    THeaderFacts facts = GatherHeaderFacts(startup.facts);
    const std::lock_guard<std::mutex> lock(Startup().displayLock);
    facts.display = Startup().display;
    return facts;
  };
  sources.listThreads = ListProcessThreads;
  sources.mainThread = MainThreadId();
  sources.unlistedThreads = {CurrentThreadId()};
  sources.threadTitle = ThreadTitle;
  sources.withStoppedThread = [](pid_t thread, const std::function<void(const TThreadRegisters&)>& use) {
    return WithStoppedThread(thread, use);
  };
  sources.threadMarks = ReadThreadMarks;
  sources.stackEnd = StackMappingEnd;
  sources.traceStack = [&](const TStackRequest& stack) {
    return TraceForReport(stack, request, settings, showProgress);
  };
  sources.describeAddress = [](uintptr_t address) { return DescribeAddress(address); };
  sources.moduleList = [] { return FormatModuleList(ListLoadedModules()); };
  sources.hardwareList = [&startup] { return FormatHardwareList(startup.hardware); };
  sources.caughtExceptionAddress = [] {
    const CaughtException caught = CaughtException::Current();
    return caught.Raised() != nullptr ? caught.Raised()->address : uintptr_t(0);
  };
  return ComposeReport(ReportRequestOf(request), ReportOptionsOf(settings), sources);
}
