/*
 * Drives ComposeReport and its section functions with a fixture in which every input is a lambda:
 * thread titles come from a fixed table, registers are computed from the thread id, and the trace
 * echoes the request it was given and records it in asked_. Tests either compare whole report
 * texts or inspect the recorded TStackRequest values, so both the order of the thread blocks and
 * the fields handed to the tracer are checked. The parameterized guard suite replaces one source
 * with a throwing lambda and expects an internal-error line in that part's place, with the rest of
 * the report still written.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "crash/report/ComposeReport.h"

namespace {

// The titles show these ids in hex, e.g. kMain 100 is $64, kWorker 101 is $65 and kSilent 104 is
// $68.
constexpr pid_t kMain = 100, kWorker = 101, kHidden = 102, kHandler = 103, kSilent = 104;

// A process of stand-in threads: titles from a table, registers made from the thread
// id, traces that show what they were asked for. Each source can be made to fail.
class ComposeReportTest : public testing::Test {
protected:
  ComposeReportTest() {
    // kHidden and kHandler have the title "-", which threadTitle turns into an empty title, or
    // into "thread $" with the decimal id when forced; kWorker carries creator address 0x4711 and
    // creator thread kMain, which yields its "created by" line.
    titles_ = {{kMain, {"main thread ($64)", 0, 0}},
               {kWorker, {"thread $65 (TWorker)", 0x4711, kMain}},
               {kHidden, {"-", 0, 0}},
               {kHandler, {"-", 0, 0}},
               {kSilent, {"thread $68", 0, 0}}};
    sources_.headerFacts = [] {
      THeaderFacts facts;
      facts.executableName = "prog";
      return facts;
    };
    // kHandler is returned by the thread list but is also named in unlistedThreads, so the
    // all-threads section has to skip it on its own.
    sources_.listThreads = [] { return std::vector<pid_t>{kMain, kWorker, kHidden, kHandler, kSilent}; };
    sources_.mainThread = kMain;
    sources_.unlistedThreads = {kHandler};
    sources_.threadTitle = [this](pid_t thread, bool force) {
      ThreadTitleInfo info = titles_.at(thread);
      if (info.title == "-") info.title = force ? "thread $" + std::to_string(thread) : "";
      return info;
    };
    // Fails for kSilent, so that thread's stack is never readable; any other thread gets stack
    // pointer id*0x1000, frame pointer 8 above it and start address equal to the id, e.g. kMain
    // 100 gives sp 0x64000, fp 0x64008, at 0x64.
    sources_.withStoppedThread = [](pid_t thread, const std::function<void(const TThreadRegisters&)>& use) {
      if (thread == kSilent) return false;
      use(TThreadRegisters{uintptr_t(thread) * 0x1000, uintptr_t(thread) * 0x1000 + 8, uintptr_t(thread)});
      return true;
    };
    // Only kWorker is marked suspended with priority 5, which appears as the <suspended>
    // <priority:5> suffix after its title.
    sources_.threadMarks = [](pid_t thread) {
      return thread == kWorker ? TThreadMarks{true, 5} : TThreadMarks{};
    };
    // A stack is taken to end 0x800 above its pointer, so the crash's sp 0x5000 gives the stackEnd
    // 0x5800 checked below.
    sources_.stackEnd = [](uintptr_t stackPointer) { return stackPointer + 0x800; };
    // Echoes sp, fp and start address in hex, marks an exception start, and appends a creator line
    // only when the request carries a creator address, so the expected texts show exactly which
    // fields were passed.
    sources_.traceStack = [this](const TStackRequest& stack) {
      asked_.push_back(stack);
      char text[160];
      std::snprintf(text, sizeof text, "trace sp %lx fp %lx at %lx%s", (unsigned long)stack.stackBegin,
                    (unsigned long)stack.framePointer, (unsigned long)stack.startAddress,
                    stack.startIsException ? " exception" : "");
      std::string trace = text;
      if (stack.creatorAddress != 0) trace += "\r\ncreator line";
      return trace;
    };
    // The address is printed in decimal, so the caught exception address 0xbad of the guard cases
    // reads "described 2989" and the exception address 0x99 reads "described 153".
    sources_.describeAddress = [](uintptr_t address) { return "described " + std::to_string(address); };
    sources_.moduleList = [] { return std::string("modules:\r\nm"); };
    sources_.hardwareList = [] { return std::string("hardware:"); };
    options_.reportHardware = false;
    options_.textFrozen = "The application seems to be frozen.";
    // The crash is in kWorker at 0x99 with its own sp and fp, so its block is traced from these
    // values rather than from the thread's registers.
    request_.exception = FactsOfOtherObject("EAccessViolation");
    request_.exceptionAddress = 0x99;
    request_.crashedThread = kWorker;
    request_.stackPointer = 0x5000;
    request_.framePointer = 0x5010;
  }

  std::string Compose() { return ComposeReport(request_, options_, sources_); }

  std::map<pid_t, ThreadTitleInfo> titles_;
  TReportSources sources_;
  TReportOptions options_;
  TReportRequest request_;
  // Every TStackRequest, in the order the tracer was called.
  std::vector<TStackRequest> asked_;
};

// The crashed worker is traced from the request's sp 0x5000, fp 0x5010 and start 0x99 and comes
// before the main thread; with reportAllThreads left unset, only these two blocks appear.
TEST_F(ComposeReportTest, ExceptionThreadFirstThenTheMainThread) {
  EXPECT_EQ(Compose(),
            "executable        : prog\r\n"
            "Faultbox version  : 2.7g\r\n"
            "exception class   : EAccessViolation\r\n"
            "\r\n"
            "thread $65 (TWorker): <suspended> <priority:5>\r\n"
            "trace sp 5000 fp 5010 at 99 exception\r\n"
            ">> created by main thread ($64) at:\r\n"
            "creator line\r\n"
            "\r\n"
            "main thread ($64):\r\n"
            "trace sp 64000 fp 64008 at 64");
  // The first request is the exception thread's, with stackEnd 0x5000 + 0x800 and the creator
  // address from its title info; the second is the main thread's.
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_TRUE(asked_[0].exceptionThread);
  EXPECT_EQ(asked_[0].stackEnd, 0x5800u);
  EXPECT_EQ(asked_[0].creatorAddress, 0x4711u);
  EXPECT_FALSE(asked_[1].exceptionThread);
}

// When the crash is in the main thread, it is traced only once and its title appears once, so find
// and rfind land on the same offset.
TEST_F(ComposeReportTest, MainThreadFailingIsListedOnce) {
  request_.crashedThread = kMain;
  const std::string report = Compose();
  EXPECT_EQ(report.find("main thread"), report.rfind("main thread"));
  EXPECT_EQ(asked_.size(), 1u);
}

// A frozen report puts the text from textFrozen on an exception message line and writes no class
// line.
TEST_F(ComposeReportTest, FrozenReportHasNoClassLineAndOnlyTheMainThread) {
  request_.frozen = true;
  request_.crashedThread = kMain;
  EXPECT_EQ(Compose(),
            "executable        : prog\r\n"
            "Faultbox version  : 2.7g\r\n"
            "exception message : The application seems to be frozen.\r\n"
            "\r\n"
            "main thread ($64):\r\n"
            "trace sp 64000 fp 64008 at 64");
}

// The main thread leads, then kWorker is traced from its registers (sp 0x65000); kHidden, whose
// title is empty, and kHandler, which is unlisted, are left out; kSilent appears with "stack not
// accessible" because withStoppedThread fails for it.
TEST_F(ComposeReportTest, AllThreadsLeaveOutHiddenAndUnlistedOnesAndShowSilentOnes) {
  request_.frozen = true;
  request_.crashedThread = kMain;
  options_.reportAllThreads = true;
  const std::string threads = ThreadsSection(request_, options_, sources_);
  EXPECT_EQ(threads,
            "\r\n\r\nmain thread ($64):\r\ntrace sp 64000 fp 64008 at 64"
            "\r\n\r\nthread $65 (TWorker): <suspended> <priority:5>\r\n"
            "trace sp 65000 fp 65008 at 65\r\n>> created by main thread ($64) at:\r\ncreator line"
            "\r\n\r\nthread $68:\r\n>> stack not accessible");
}

// A thread with an empty title is still listed when it is the crashed one, under its forced title
// with the decimal id.
TEST_F(ComposeReportTest, HiddenThreadIsShownWhenItIsTheCrashedOne) {
  request_.crashedThread = kHidden;
  const std::string threads = ThreadsSection(request_, options_, sources_);
  EXPECT_TRUE(threads.starts_with("\r\n\r\nthread $102:\r\n")) << threads;
}

// With no stack pointer and no readable registers, the exception address 0x99 is described
// instead, which gives "described 153".
TEST_F(ComposeReportTest, UnreadableExceptionThreadNamesTheExceptionLocation) {
  request_.crashedThread = kSilent;
  request_.stackPointer = 0;
  EXPECT_EQ(ThreadStackSection(kSilent, true, request_, options_, sources_),
            "\r\n\r\nthread $68:\r\n>> stack not accessible, exception location: \r\ndescribed 153");
}

// With sp and fp both zero, the tracer gets the worker's registers (0x65000, 0x65008) but still
// starts at the exception address 0x99, and rawStart is passed through unchanged.
TEST_F(ComposeReportTest, ExceptionThreadWithoutStackPointerIsTracedFromItsRegisters) {
  request_.stackPointer = 0;
  request_.framePointer = 0;
  request_.rawStart = true;
  ThreadStackSection(kWorker, true, request_, options_, sources_);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].stackBegin, 0x65000u);
  EXPECT_EQ(asked_[0].framePointer, 0x65008u);
  EXPECT_EQ(asked_[0].startAddress, 0x99u);
  EXPECT_TRUE(asked_[0].startIsException && asked_[0].rawStart);
}

// The deadline must fall between the clock before the call plus 250 ms and the clock after the
// call plus 250 ms, so it is computed from the clock during the call.
TEST_F(ComposeReportTest, StackTraceGetsTheTimeLimitAsDeadline) {
  options_.stackTimeLimit = std::chrono::milliseconds(250);
  const auto before = std::chrono::steady_clock::now();
  ThreadStackSection(kMain, false, request_, options_, sources_);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_GE(asked_[0].deadline, before + std::chrono::milliseconds(250));
  EXPECT_LE(asked_[0].deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(250));
}

// Which source fails, and what the report then says in place of the part it spoils.
struct GuardCase {
  const char* name;
  // Replaces one source in the fixture with a lambda that throws.
  void (*spoil)(TReportSources&);
  const char* expectedPart;
};

class ComposeGuardTest : public ComposeReportTest, public testing::WithParamInterface<GuardCase> {};

// All optional parts are switched on so each spoiled source has a section to fail in; the
// internal-error lines describe the caught address 0xbad as 2989. The executable line may be
// missing only when the header itself fails.
TEST_P(ComposeGuardTest, FailureBecomesALineAndTheRestStays) {
  options_.reportModules = true;
  options_.reportHardware = true;
  options_.reportAllThreads = true;
  sources_.caughtExceptionAddress = [] { return uintptr_t(0xbad); };
  GetParam().spoil(sources_);
  const std::string report = Compose();
  EXPECT_NE(report.find(GetParam().expectedPart), std::string::npos) << report;
  EXPECT_TRUE(report.starts_with("executable        : prog\r\n") ||
              std::string(GetParam().name) == "Header") << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, ComposeGuardTest, testing::Values(
    GuardCase{"Trace",
              [](TReportSources& s) {
                // Every thread that reaches the tracer shows the GetThreadStack error instead of a
                // trace, while kSilent keeps "stack not accessible" because it fails before
                // tracing; the modules section still follows.
                s.traceStack = [](const TStackRequest&) -> std::string { throw std::runtime_error("slow"); };
              },
              "\r\n\r\nmain thread ($64):\r\n>> internal error in GetThreadStack:\r\ndescribed 2989"
              "\r\n\r\nthread $68:\r\n>> stack not accessible\r\n\r\nmodules:"},
    GuardCase{"ThreadList",
              [](TReportSources& s) {
                // The exception and main blocks are still written, followed by a single
                // GetThreadReport error in place of the remaining threads.
                s.listThreads = []() -> std::vector<pid_t> { throw std::runtime_error("x"); };
              },
              "trace sp 64000 fp 64008 at 64\r\n\r\n>> internal error in GetThreadReport:\r\ndescribed 2989"
              "\r\n\r\nmodules:\r\nm\r\n\r\nhardware:"},
    GuardCase{"Modules",
              [](TReportSources& s) { s.moduleList = []() -> std::string { throw 1; }; },
              "\r\n\r\nmodules:\r\n>> internal error in GetModuleReport:\r\ndescribed 2989\r\n\r\nhardware:"},
    GuardCase{"Hardware",
              [](TReportSources& s) { s.hardwareList = []() -> std::string { throw 1; }; },
              "\r\n\r\nhardware:\r\n>> internal error in GetHardwareList:\r\ndescribed 2989"},
    GuardCase{"Marks",
              [](TReportSources& s) { s.threadMarks = [](pid_t) -> TThreadMarks { throw 1; }; },
              "\r\n\r\nmain thread ($64):\r\n>> internal error in GetThreadStack"},
    GuardCase{"DescriptionOfTheFailureFails",
              [](TReportSources& s) {
                // Even when describing the failure also throws, the error line for the main thread
                // is still written.
                s.traceStack = [](const TStackRequest&) -> std::string { throw 1; };
                s.describeAddress = [](uintptr_t) -> std::string { throw 1; };
              },
              "main thread ($64):\r\n>> internal error in GetThreadStack\r\n"},
    GuardCase{"Header",
              [](TReportSources& s) { s.headerFacts = []() -> THeaderFacts { throw 1; }; },
              "\r\n\r\nAn exception occurred during composing the bug report. $bad"}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

}  // namespace
