/*
 * Gives the freeze watcher its probe: one handler on the main thread's message window. Its message
 * number stays in probeMessage, where the posting lambdas and the dialog notice read it.
 * Installing registers the handler before the watcher starts. Removing clears the number first,
 * then stops the watcher and unregisters.
 */
#include "crash/qtbridge/FreezeProbe.h"

#include <atomic>

#include "crash/dialog/RunExceptionBox.h"
#include "crash/flow/ReportException.h"
#include "crash/freeze/FreezeControl.h"
#include "crash/qtbridge/MainThreadCalls.h"

namespace {

constexpr std::intptr_t kAlive = 777;
std::atomic<int> probeMessage{0};

void ProbeHandler(int, std::intptr_t param, std::intptr_t& reply, void*) {
  if (param != 0) {
    FreezeDialogRecovered();
  } else {
    FreezeProbeAnswered();
  }
  reply = kAlive;
}

void NoticeFreezeDialog() { PostToMainThread(probeMessage.load(), 1); }

}  // namespace

void InstallFreezeProbe(int timeoutMs) {
  if (timeoutMs <= 0 || probeMessage.load() != 0) return;
  const int message = AddMainThreadHandler(0, &ProbeHandler, nullptr);
  if (message == 0) return;
  probeMessage = message;
  SetFreezeDialogNotice(&NoticeFreezeDialog);
  StartFreezeWatcher(timeoutMs, {[] { PostToMainThread(probeMessage.load(), 0); },
                                 [] { ReportException(true, nullptr, 0, true); }});
}

void RemoveFreezeProbe() {
  // After the exchange, late posts go to message 0. No handler holds 0, because
  // AddMainThreadHandler never answers 0 for a registration.
  const int message = probeMessage.exchange(0);
  if (message == 0) return;
  StopFreezeWatcher();
  SetFreezeDialogNotice(nullptr);
  RemoveMainThreadHandler(message, &ProbeHandler, nullptr);
}
