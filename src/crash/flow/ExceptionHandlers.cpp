/*
 * Keeps two handler lists, methods and procedures, and runs them in passes. Each list is copied on
 * every change. FireExceptionHandlers takes a snapshot of both under listLock. It then runs a pass
 * on this thread for handling-thread entries, may run one on the main thread through
 * mainThreadCall, and may run a fall-back pass here. Each pass runs methods before procedures.
 * Outside the Observer stage, a pass stops at the first handler that sets handled.
 */
#include "crash/flow/ExceptionHandlers.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "crash/threads/ThreadHold.h"

namespace {

// One registration: the handler, in which pass it may run, and at which stage.
struct Entry {
  std::variant<TDAExceptHandlerOO, TDAExceptHandler> handler;
  SyncMode sync;
  HandlerStage stage;
};
using EntryList = std::vector<Entry>;

// Passes copy the list they run, so registering during a pass is harmless.
std::mutex listLock;
// Replaced, never changed in place, so a snapshot taken by a pass stays unchanged while new
// registrations come in.
std::shared_ptr<const EntryList> methods = std::make_shared<EntryList>();
std::shared_ptr<const EntryList> procedures = std::make_shared<EntryList>();
MainThreadPassCall mainThreadCall = nullptr;
std::atomic<bool> passOnMainThread{false};

template <typename Handler>
void Add(std::shared_ptr<const EntryList>& list, Handler handler, SyncMode sync, HandlerStage stage) {
  std::lock_guard lock(listLock);
  // The new list is a copy of the old one. A handler equal to one already listed, of the same
  // alternative, keeps its index and only gets the new mode and stage.
  auto changed = std::make_shared<EntryList>(*list);
  for (Entry& entry : *changed) {
    if (std::holds_alternative<Handler>(entry.handler) && std::get<Handler>(entry.handler) == handler) {
      entry.sync = sync;
      entry.stage = stage;
      list = changed;
      return;
    }
  }
  changed->push_back({handler, sync, stage});
  list = changed;
}

// The first pass takes only HandlingThread entries. The main-thread pass (synchronised, not
// forced) takes MainThread and MainThreadOrHere. The fall-back pass (forced) takes only
// MainThreadOrHere, so MainThread entries are skipped when the main thread cannot be reached.
bool SyncModeMatches(SyncMode sync, const TFireHandlersParams& params) {
  if (!params.synchronised) return sync == SyncMode::HandlingThread;
  if (params.forced) return sync == SyncMode::MainThreadOrHere;
  return sync != SyncMode::HandlingThread;
}

void Call(const Entry& entry, TFireHandlersParams& params) {
  // The in-out members point into params, so whatever a handler writes is seen by the later
  // handlers and by the caller.
  ExceptionHandlerArgs args{params.frozen, params.object, params.address, params.crashedThread,
                            &params.report, &params.screenshot, &params.canContinue,
                            &params.handled};
  try {
    if (auto* method = std::get_if<TDAExceptHandlerOO>(&entry.handler)) {
      method->method(method->self, args);
    } else {
      std::get<TDAExceptHandler>(entry.handler)(args);
    }
  } catch (...) {
    // A failing handler does not stop the pass.
  }
}

void RunList(const EntryList& list, TFireHandlersParams& params) {
  for (const Entry& entry : list) {
    if (entry.stage != params.stage || !SyncModeMatches(entry.sync, params)) continue;
    Call(entry, params);
    // Once handled is set, the rest of this list is skipped, except for observers.
    if (params.handled && params.stage != HandlerStage::Observer) return;
  }
}

struct Pass {
  std::shared_ptr<const EntryList> methods;
  std::shared_ptr<const EntryList> procedures;
  TFireHandlersParams* params;
};

void RunPass(void* context) {
  Pass& pass = *static_cast<Pass*>(context);
  RunList(*pass.methods, *pass.params);
  // Procedures run only if no method handled it, except in the Observer stage.
  if (!pass.params->handled || pass.params->stage == HandlerStage::Observer) {
    RunList(*pass.procedures, *pass.params);
  }
}

void RunPassOnMainThread(void* context) {
  // Set only for the duration of the pass, so HandlersRunOnMainThread is true just while handlers
  // run there.
  passOnMainThread = true;
  RunPass(context);
  passOnMainThread = false;
}

bool AnyForMainThread(const Pass& pass, HandlerStage stage) {
  for (const EntryList* list : {pass.methods.get(), pass.procedures.get()}) {
    for (const Entry& entry : *list) {
      // Only entries of this stage with MainThread or MainThreadOrHere justify calling into the
      // main thread.
      if (entry.stage == stage && entry.sync != SyncMode::HandlingThread) return true;
    }
  }
  return false;
}

}  // namespace

void AddExceptionHandler(TDAExceptHandler handler, SyncMode sync, HandlerStage stage) {
  Add(procedures, handler, sync, stage);
}

void AddExceptionHandler(TDAExceptHandlerOO handler, SyncMode sync, HandlerStage stage) {
  Add(methods, handler, sync, stage);
}

void ClearExceptionHandlers() {
  std::lock_guard lock(listLock);
  methods = std::make_shared<EntryList>();
  procedures = std::make_shared<EntryList>();
}

void SetMainThreadPassCall(MainThreadPassCall call) { mainThreadCall = call; }

bool HandlersRunOnMainThread() { return passOnMainThread; }

void FireExceptionHandlers(HandlerStage stage, TFireHandlersParams& params, bool pauseThreads) {
  Pass pass;
  {
    std::lock_guard lock(listLock);
    pass = {methods, procedures, &params};
  }
  // With both lists empty, params is left untouched.
  if (pass.methods->empty() && pass.procedures->empty()) return;
  params.stage = stage;
  params.synchronised = false;
  params.forced = false;
  RunPass(&pass);

  bool done = false;
  // A frozen main thread is not asked to run anything; its MainThreadOrHere handlers go to the
  // fall-back pass instead.
  if (!params.handled && !params.frozen && mainThreadCall && AnyForMainThread(pass, stage)) {
    // The main thread is held again afterwards only if it was actually released here.
    const bool released = pauseThreads && ReleaseMainThreadForNow();
    params.synchronised = true;
    done = mainThreadCall(RunPassOnMainThread, &pass);
    if (released) HoldMainThreadAgain();
  }
  // Runs when the main-thread pass did not run, or was never tried, and nothing handled it yet.
  if (!done && !params.handled) {
    params.synchronised = true;
    params.forced = true;
    RunPass(&pass);
  }
  // Observers cannot leave the exception marked as handled.
  if (stage == HandlerStage::Observer) params.handled = false;
}
