// Handler passes: which entries run where, in which order, and when a pass stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "crash/flow/ExceptionHandlers.h"

namespace {

// Log of handler calls, in order, compared whole against the expected lists.
std::vector<std::string> calls;

// Each Id is a distinct function, so each registers as a separate entry that logs "p" and its Id.
template <int Id>
void Record(ExceptionHandlerArgs& args) {
  calls.push_back("p" + std::to_string(Id));
}

// Marks the exception handled through the args' handled pointer.
void Handles(ExceptionHandlerArgs& args) {
  calls.push_back("handles");
  *args.handled = true;
}

void Throws(ExceptionHandlerArgs&) {
  calls.push_back("throws");
  throw Exception("handler failed");
}

// Method-style handler: self points to a std::string whose value is logged.
void Method(void* self, ExceptionHandlerArgs&) { calls.push_back(*static_cast<std::string*>(self)); }

// The main thread as a fake: runs the pass at once, or does not answer.
bool mainThreadAnswers = true;
// Installed through SetMainThreadPassCall: it logs "[main]" and runs the pass at once, or returns
// false to act as a main thread that does not answer.
bool FakeMainThreadCall(void (*pass)(void*), void* context) {
  if (!mainThreadAnswers) return false;
  calls.push_back("[main]");
  pass(context);
  return true;
}

// SetUp clears the log and the registry and installs the fake main thread. TearDown removes both
// so no entry or fake outlives the test.
class HandlerPass : public testing::Test {
protected:
  void SetUp() override {
    calls.clear();
    ClearExceptionHandlers();
    mainThreadAnswers = true;
    SetMainThreadPassCall(&FakeMainThreadCall);
  }
  void TearDown() override {
    ClearExceptionHandlers();
    SetMainThreadPassCall(nullptr);
  }
  // Fires with canContinue set and returns the params, so tests can read handled and forced.
  TFireHandlersParams Fire(HandlerStage stage) {
    TFireHandlersParams params;
    params.canContinue = true;
    FireExceptionHandlers(stage, params, false);
    return params;
  }
};

// Handling-thread entries run first, the method before the procedure although it was registered
// later. Then one main-thread pass runs the MainThread and MainThreadOrHere entries in
// registration order; the AfterReport entry stays out.
TEST_F(HandlerPass, HandlingThreadFirstThenMainThreadMethodsBeforeProcedures) {
  std::string method = "m";
  AddExceptionHandler(&Record<1>, SyncMode::MainThread, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<2>, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  AddExceptionHandler(TDAExceptHandlerOO{&method, &Method}, SyncMode::HandlingThread,
                      HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<3>, SyncMode::MainThreadOrHere, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<4>, SyncMode::HandlingThread, HandlerStage::AfterReport);
  Fire(HandlerStage::BeforeReport);
  EXPECT_EQ(calls, (std::vector<std::string>{"m", "p2", "[main]", "p1", "p3"}));
}

// With no answer, the MainThread entry is dropped, the MainThreadOrHere entry runs here, and
// forced is set.
TEST_F(HandlerPass, UnansweredMainThreadLeavesOnlyTheFallBackEntries) {
  mainThreadAnswers = false;
  AddExceptionHandler(&Record<1>, SyncMode::MainThread, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<2>, SyncMode::MainThreadOrHere, HandlerStage::BeforeReport);
  const TFireHandlersParams params = Fire(HandlerStage::BeforeReport);
  EXPECT_EQ(calls, (std::vector<std::string>{"p2"}));
  EXPECT_TRUE(params.forced);
}

// Once an entry sets handled, later entries are skipped, and no main-thread pass is made: no
// "[main]" is logged.
TEST_F(HandlerPass, HandledStopsStagesBeforeTheObserver) {
  AddExceptionHandler(&Handles, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<1>, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<2>, SyncMode::MainThread, HandlerStage::BeforeReport);
  EXPECT_TRUE(Fire(HandlerStage::BeforeReport).handled);
  EXPECT_EQ(calls, (std::vector<std::string>{"handles"}));
}

// Observers all run even after one sets handled, and the pass reports handled as false.
TEST_F(HandlerPass, ObserversAllRunAndHandledIsClearedAfterwards) {
  AddExceptionHandler(&Handles, SyncMode::HandlingThread, HandlerStage::Observer);
  AddExceptionHandler(&Record<1>, SyncMode::HandlingThread, HandlerStage::Observer);
  EXPECT_FALSE(Fire(HandlerStage::Observer).handled);
  EXPECT_EQ(calls, (std::vector<std::string>{"handles", "p1"}));
}

// The exception from a handler is caught and the next entry still runs.
TEST_F(HandlerPass, AThrowingHandlerIsIgnored) {
  AddExceptionHandler(&Throws, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<1>, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  Fire(HandlerStage::BeforeReport);
  EXPECT_EQ(calls, (std::vector<std::string>{"throws", "p1"}));
}

// Registering Record<1> again moves it to BeforeReport but keeps its place before p2, and
// AfterReport is then left empty.
TEST_F(HandlerPass, RegisteringAgainMovesTheEntryToItsNewStageInPlace) {
  AddExceptionHandler(&Record<1>, SyncMode::HandlingThread, HandlerStage::AfterReport);
  AddExceptionHandler(&Record<2>, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  AddExceptionHandler(&Record<1>, SyncMode::HandlingThread, HandlerStage::BeforeReport);
  Fire(HandlerStage::BeforeReport);
  EXPECT_EQ(calls, (std::vector<std::string>{"p1", "p2"}));
  calls.clear();
  Fire(HandlerStage::AfterReport);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
