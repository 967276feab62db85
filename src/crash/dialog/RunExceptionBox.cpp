/*
 * Turns the reporter's settings and the crash facts into a DialogRequest, hands it to a helper
 * process and blocks for the answer. A helper started earlier to show the report's progress is
 * reused for the dialog. The open freeze dialog's helper is shared with the main thread under
 * freezeLock, so FreezeDialogRecovered can reach it. Restart and close end the process here;
 * continue, or no decision at all, returns.
 */
#include "crash/dialog/RunExceptionBox.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "base/AppDir.h"
#include "crash/dialog/DialogHelper.h"
#include "crash/dialog/DialogRules.h"
#include "crash/flow/ExceptionHistory.h"
#include "crash/flow/FaultSignals.h"
#include "crash/flow/ReportException.h"
#include "crash/flow/ReportFile.h"
#include "crash/flow/ReporterSettings.h"
#include "crash/restart/Restart.h"

namespace {

// Atomic because the notice is set by SetFreezeDialogNotice and read on the handling thread.
std::atomic<FreezeDialogNotice> freezeNotice{nullptr};
// The helper of the open freeze dialog, so that a late recovery never reaches a helper
// that is gone.
std::mutex freezeLock;
DialogHelper* freezeDialog = nullptr;
// The helper showing the progress of the report being composed (handling thread only).
std::unique_ptr<DialogHelper> progressHelper;

// A restart is also followed by CloseProgram.
[[noreturn]] void Act(HelperAnswer answer) {
  if (answer == HelperAnswer::Restart) RestartProgram(ExceptionHistory());
  CloseProgram();
}

}  // namespace

DialogRequest MakeDialogRequest(const ReporterSettings& settings, const BoxFacts& facts,
                                const std::string& executablePath) {
  DialogRequest r;
  r.frozen = facts.frozen;
  r.canContinue = facts.canContinue;
  r.closeConditionMet = CheckCondition(settings.CloseCondition);
  r.restartConditionMet = CheckCondition(settings.RestartCondition);
  r.detailsAtStart = settings.DetailsAtStart;
  r.clipboardCopy = settings.ClipboardCopy;
  r.countdownOnContinue = settings.CountdownOnContinue;
  r.ownerDrawnButtons = settings.OwnerDrawnButtons;
  r.countdownSeconds = settings.CountdownSeconds;
  r.reportFileMaxSize = settings.ReportFileMaxSize;
  // rfind gives npos when there is no slash, and npos + 1 wraps to 0, so the whole path is used.
  // For example, "/opt/app/tool" gives "tool".
  const std::string program = executablePath.substr(executablePath.rfind('/') + 1);
  r.title = ReplacePlaceholder(settings.BoxTitle, "%appname%", program);
  const std::string& text = facts.frozen ? settings.TextFrozen : settings.TextError;
  // The message gets a full stop and is substituted first, so a "%LF%" inside the message also
  // becomes CRLF.
  r.text = ReplacePlaceholder(ReplacePlaceholder(text, "%exceptMsg%", facts.exceptionMessage + "."),
                              "%LF%", "\r\n");
  r.report = facts.report;
  r.captions = {settings.CaptionMail,     settings.CaptionSave,    settings.CaptionPrint,
                settings.CaptionShow,     settings.CaptionContinue, settings.CaptionRestart,
                settings.CaptionClose};
  const ReportFileLocation file = LocateReportFile(settings.ReportFileName, executablePath);
  r.reportFile = file.path;
  r.reportFileRelative = file.relative;
  r.settings = EncodeReporterSettings(settings);
  return r;
}

void RunExceptionBox(const BoxFacts& facts) {
  const DialogRequest request =
      MakeDialogRequest(CurrentReporterSettings(), facts, ExecutablePath());
  // Taking the progress helper over means EndReportProgress afterwards finds none to close.
  std::unique_ptr<DialogHelper> started = std::move(progressHelper);
  if (!started) {
    started = std::make_unique<DialogHelper>();
    started->Start(DialogHelperProgram());
  }
  DialogHelper& helper = *started;
  std::optional<HelperAnswer> answer;
  if (helper.Started() && helper.SendRequest(request)) {
    if (request.frozen) {
      {
        std::lock_guard lock(freezeLock);
        // Registered before the notice, so a recovery that follows at once finds the helper; it is
        // cleared under the lock once the answer is in.
        freezeDialog = &helper;
      }
      if (FreezeDialogNotice notice = freezeNotice.load()) notice();
    }
    // The time the user takes does not count against a faulting thread's bound.
    SetDialogMayBeUp(true);
    answer = helper.AwaitAnswer();
    SetDialogMayBeUp(false);
    std::lock_guard lock(freezeLock);
    freezeDialog = nullptr;
  }
  // Without an answer, the same choice is made that the dialog's close request would make. When
  // that gives nothing, the function returns as if continued.
  if (!answer) {
    const std::optional<BoxButton> action = CloseRequestAction(request, CountdownButton(request));
    if (action == BoxButton::Restart) answer = HelperAnswer::Restart;
    if (action == BoxButton::Close) answer = HelperAnswer::Close;
  }
  // Continue returns to the caller; any other answer ends the process.
  if (answer && *answer != HelperAnswer::Continue) Act(*answer);
}

void ShowReportProgress(int perMille, bool showBar) {
  if (!showBar) return;
  // The helper starts on the first progress to be shown.
  if (!progressHelper) {
    progressHelper = std::make_unique<DialogHelper>();
    progressHelper->Start(DialogHelperProgram());
  }
  if (progressHelper->Started())
    progressHelper->SendProgress(uint16_t(std::clamp(perMille, 0, 1000)));
}

// Drops a progress helper that RunExceptionBox did not take over.
void EndReportProgress() { progressHelper.reset(); }

void SetFreezeDialogNotice(FreezeDialogNotice notice) { freezeNotice = notice; }

void FreezeDialogRecovered() {
  std::lock_guard lock(freezeLock);
  // The lock keeps RunExceptionBox from clearing the helper while it is being told.
  if (freezeDialog) freezeDialog->SendRecovered();
}
