#pragma once
// Registered exception handlers: asked by the handling flow before (stage 0) and after
// (stages 1 and 2) the report is built, on the handling thread or on the main thread.
//
// Not for signal handlers: passes take locks and may call into the main thread.

#include <sys/types.h>

#include <cstdint>
#include <string>

class Exception;

// What a handler gets, in and out.
struct ExceptionHandlerArgs {
  bool frozen = false;
  const Exception* object = nullptr;
  std::uintptr_t address = 0;
  pid_t crashedThread = 0;
  std::string* report = nullptr;       // in-out
  std::string* screenshot = nullptr;   // in-out; always empty here
  bool* canContinue = nullptr;         // in-out
  bool* handled = nullptr;             // in-out
};

// A plain procedure, and a method: a function called with the object it belongs to.
using TDAExceptHandler = void (*)(ExceptionHandlerArgs& args);
struct TDAExceptHandlerOO {
  void* self = nullptr;
  void (*method)(void* self, ExceptionHandlerArgs& args) = nullptr;
  bool operator==(const TDAExceptHandlerOO&) const = default;
};

// 0: call on the handling thread; 1: on the main thread, skipped when that cannot be
// done; 2: on the main thread, else on the handling thread.
enum class SyncMode : std::uint8_t { HandlingThread = 0, MainThread = 1, MainThreadOrHere = 2 };
// 0: before the report is built; 1: after it; 2: after stage 1, as an observer (handled
// is cleared again afterwards).
enum class HandlerStage : std::uint8_t { BeforeReport = 0, AfterReport = 1, Observer = 2 };

// Registers handler; one already registered keeps its place and gets the new mode and
// stage.
void AddExceptionHandler(TDAExceptHandler handler, SyncMode sync, HandlerStage stage);
void AddExceptionHandler(TDAExceptHandlerOO handler, SyncMode sync, HandlerStage stage);
// Empties both lists (at the reporter's end, and between tests).
void ClearExceptionHandlers();

// One handler pass as the flow runs it.
struct TFireHandlersParams {
  std::uint8_t kind = 0;  // 0: exception handlers
  HandlerStage stage = HandlerStage::BeforeReport;
  bool frozen = false;
  const Exception* object = nullptr;
  std::uintptr_t address = 0;
  pid_t crashedThread = 0;
  std::string report;
  std::string screenshot;
  bool canContinue = false;
  bool handled = false;
  bool synchronised = false;  // this pass runs on the main thread
  bool forced = false;        // the fall-back pass on the handling thread
};

// How a pass reaches the main thread: runs pass on the main thread, first probing with
// a short wait and then waiting without limit; true when it ran. Set by the Qt support;
// null: nothing runs on the main thread.
using MainThreadPassCall = bool (*)(void (*pass)(void* context), void* context);
void SetMainThreadPassCall(MainThreadPassCall call);

// Runs the handlers of a stage: those for the handling thread here, then those for the
// main thread there (releasing a held main thread for the moment when pauseThreads),
// else those that may fall back here. A handler that throws is ignored.
void FireExceptionHandlers(HandlerStage stage, TFireHandlersParams& params, bool pauseThreads);

// True on the main thread while a pass runs there (its exceptions are not reported).
bool HandlersRunOnMainThread();
