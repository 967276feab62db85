/*
 * Names the error classes that count as expected and registers a main-thread filter, run before
 * the report is built. The filter shows an expected exception's message in the error box and marks
 * it handled.
 */
#include "crash/program/ExceptionFilterUnit.h"

#include "base/Exceptions.h"
#include "crash/flow/ExceptionHandlers.h"
#include "shell/Dialogs.h"

namespace {

constexpr std::string_view ExpectedClasses[] = {
    "EDBEditError", "EDatabaseError", "EDBISAMEngineError", "ESocketError", "EPrinter",
    "EParserError", "EFCreateError",  "EFOpenError",        "EOutOfMemory", "EConvertError",
};

void Filter(ExceptionHandlerArgs& args) {
  // Any other object, including null, leaves handled untouched for the later steps.
  if (!IsExpectedError(args.object)) return;
  ShowErrorBox(args.object->what());
  *args.handled = true;
}

}  // namespace

bool IsExpectedError(const Exception* object) {
  if (object == nullptr) return false;
  for (std::string_view name : ExpectedClasses) {
    if (object->InheritsFrom(name)) return true;
  }
  return false;
}

void RegisterExceptionFilter() {
  AddExceptionHandler(&Filter, SyncMode::MainThread, HandlerStage::BeforeReport);
}
