/*
 * The scheduler window's behaviour: each grid row is one entry, and the kind buttons and the Every
 * field edit the current row's Code cell through rgSchedClick. Handlers go through Run, so their
 * errors are reported by the host instead of leaving a Qt slot. Timer ticks report instead through
 * tickErrors_, so a box never blocks the timer. FormCreate and FormShow both read the settings and
 * load the table from the schedule file, and SaveChanges1Click writes both back and re-arms the
 * timer. Toolbar and menu commands first commit a count still pending in the Every field.
 */
#include "schedule/fSched.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <filesystem>

#include "base/Exceptions.h"
#include "config/AppSettings.h"
#include "grid/MFStringGrid.h"
#include "profile/IsoDate.h"
#include "profile/Numbers.h"
#include "profile/TextFields.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/TickErrorReports.h"
#include "schedule/Timer.h"
#include "schedule/TimerSettings.h"
#include "shell/Dialogs.h"
#include "shell/DropFileTarget.h"
#include "shell/HelpSeam.h"
#include "shell/TextBytes.h"
#include "shell/WindowParts.h"

TfrmSched* frmSched = nullptr;

namespace {

// ScheduleFilePath appends this straight to host_.appDir() with no separator in between.
constexpr char ScheduleFileName[] = "schedfile.dat";
constexpr int SchedulerHelpTopic = 190;

// These values are the radio button ids given in BuildControls and the indexes into kindLooks, so
// the three must stay in step.
enum KindItem { AsNeeded = 0, Daily = 1, Weekly = 2, Monthly = 3 };

struct KindLook {
  char letter;
  const char* unit;
};
// The AsNeeded entry is never used to build a code, because rgSchedClick writes an empty code for
// that kind and ShowKind hides the unit.
const KindLook kindLooks[] = {{'\0', ""}, {'d', "Day(s)"}, {'w', "Week(s)"}, {'m', "Month(s)"}};

std::string Text(const QLineEdit* edit) { return QStringToBytes(edit->text()); }

// Any kind letter other than d, w or m, or no letter at all, maps to AsNeeded, so the panel shows
// no count for it.
int KindItemOf(const std::string& code) {
  switch (ScheduleKind(code)) {
    case 'd': return Daily;
    case 'w': return Weekly;
    case 'm': return Monthly;
    default: return AsNeeded;
  }
}

}  // namespace

TfrmSched::TfrmSched(SchedulerHost host, const ScheduleClock& clock, CompactorLauncher& launcher,
                     QWidget* parent)
    : QDialog(parent), host_(std::move(host)), clock_(clock), launcher_(launcher) {
  // The stored error is rethrown inside host_.runHandler, so a queued tick error is reported
  // exactly as a handler's own error would be.
  tickErrors_ = new TTickErrorReports(
      [this](std::exception_ptr error) { host_.runHandler([error] { std::rethrow_exception(error); }); },
      this);
  BuildControls();
  ConnectHandlers();
  Run(&TfrmSched::FormCreate);
}

TfrmSched::~TfrmSched() { Run(&TfrmSched::FormDestroy); }

void TfrmSched::ConnectHandlers() {
  // `on` wires a signal to a handler run through Run, so the host reports any error the handler
  // raises.
  auto on = [this](auto* sender, auto signal, void (TfrmSched::*handler)()) {
    connect(sender, signal, this, [this, handler] { Run(handler); });
  };
  // The toolbar buttons never take the focus, and neither do the menus for good: a count
  // still in the Every field is taken first, as if the field had lost the focus.
  auto command = [this](auto* sender, auto signal, void (TfrmSched::*handler)()) {
    connect(sender, signal, this, [this, handler] {
      Run(&TfrmSched::CommitEveryField);
      Run(handler);
    });
  };
  command(BitBtn3, &QToolButton::clicked, &TfrmSched::SaveChanges1Click);
  command(SaveChanges1, &QAction::triggered, &TfrmSched::SaveChanges1Click);
  command(BitBtn4, &QToolButton::clicked, &TfrmSched::AddRow1Click);
  command(AddRow1, &QAction::triggered, &TfrmSched::AddRow1Click);
  command(BitBtn5, &QToolButton::clicked, &TfrmSched::DeleteRow1Click);
  command(DeleteRow1, &QAction::triggered, &TfrmSched::DeleteRow1Click);
  command(BitBtn7, &QToolButton::clicked, &TfrmSched::BitBtn7Click);
  on(btnHelp, &QToolButton::clicked, &TfrmSched::btnHelpClick);
  on(Sheduler1, &QAction::triggered, &TfrmSched::btnHelpClick);
  on(Close1, &QAction::triggered, &TfrmSched::Close1Click);
  on(MFStringGrid1, &TStringGrid::Click, &TfrmSched::MFStringGrid1Click);
  on(MFStringGrid1, &TStringGrid::KeyUp, &TfrmSched::MFStringGrid1KeyUp);
  on(MFStringGrid1, &TMFStringGrid::Sorted, &TfrmSched::ShowCurrentRowInPanel);
  // Only the user's choice runs the handler; a selection made by code does not.
  on(rgSchedItems, &QButtonGroup::idClicked, &TfrmSched::KindChosen);
  // Tick errors skip Run: the host's report could open a box inside the tick, so they are queued
  // in tickErrors_ and shown after the tick ends.
  connect(Timer1, &TTimer::Timer, this, [this] {
    try {
      Timer1Timer();
    } catch (...) {
      tickErrors_->Report(std::current_exception());
    }
  });
  // The filter sees Edit1 lose the focus and then commits its count through Edit1Exit.
  Edit1->installEventFilter(this);
  DropFileTarget1->OnDrop = [this](TDropFileTarget&, TShiftState, QPoint, int&) {
    Run(&TfrmSched::DropFileTarget1Drop);
  };
}

void TfrmSched::Run(void (TfrmSched::*handler)()) {
  host_.runHandler([this, handler] { (this->*handler)(); });
}

void TfrmSched::ShowModal() { exec(); }

std::string TfrmSched::ScheduleFilePath() const { return host_.appDir() + ScheduleFileName; }

void TfrmSched::ReadTimerSettings() {
  const SchedulerSettings settings = ReadSchedulerSettings(host_.appDir());
  edtInterval->setText(BytesToQString(settings.TimerInterval));
  edtStart->setText(BytesToQString(settings.StartTime));
}

void TfrmSched::SetTimerInterval() {
  Timer1->SetInterval(TimerIntervalMilliseconds(Text(edtInterval)));
}

void TfrmSched::LoadSchedule() {
  // Code moves the current cell here; that is no click of the user's.
  const QSignalBlocker quiet(MFStringGrid1);
  // Sets the header row plus one empty data row; that is what stays when no schedule file exists.
  MFStringGrid1->SetRowCount(2);
  MFStringGrid1->SetRow(MFStringGrid1->FixedRows());
  if (std::filesystem::exists(ScheduleFilePath())) {
    MFStringGrid1->LoadFromDelimitedFile(ScheduleFilePath(), '\t', false, false);
    // A freshly loaded table counts as unchanged, so closing without edits asks nothing.
    MFStringGrid1->SetModified(false);
  }
}

void TfrmSched::SaveSchedule() {
  // This uses the same tab-separated layout LoadSchedule reads. If the write raises, the next line
  // is skipped and Modified stays set.
  MFStringGrid1->SaveToDelimitedFile(ScheduleFilePath(), '\t', false);
  MFStringGrid1->SetModified(false);
}

void TfrmSched::FormCreate() {
  DropFileTarget1->RegisterTarget(MFStringGrid1);
  ReadTimerSettings();
  // An interval that does not convert is reported, and the schedule is loaded all the
  // same: a later Save must not write a table that was never loaded over the file.
  bool intervalSet = false;
  host_.runHandler([&] {
    SetTimerInterval();
    intervalSet = true;
  });
  LoadSchedule();
  // When the interval did not convert, CheckTimer is skipped and the timer is left as it was.
  if (intervalSet) CheckTimer();
}

void TfrmSched::FormShow() {
  // Each showing reloads the table from the file, so changes declined at the last close are gone
  // by now.
  ReadTimerSettings();
  host_.runHandler([this] { SetTimerInterval(); });
  // This is cleared before loading because LoadSchedule clears it only when the file exists. It is
  // cleared again after the captions are written, so they alone never count as a change.
  MFStringGrid1->SetModified(false);
  LoadSchedule();
  MFStringGrid1->SetCell(DescriptionColumn, 0, "Description");
  MFStringGrid1->SetCell(ConfigFileColumn, 0, "Config File");
  MFStringGrid1->SetModified(false);
  // LoadSchedule made the first data row current, so UpdateFreq selects that row's kind and
  // rebuilds that same row's code.
  UpdateFreq(MFStringGrid1->Cell(CodeColumn, MFStringGrid1->FixedRows()));
}

void TfrmSched::SaveChanges1Click() {
  // The settings are written before the interval is applied. An interval that does not convert is
  // still saved, then raises in SetTimerInterval, and the table is left unsaved.
  WriteSchedulerSettings(host_.appDir(), SchedulerSettings{Text(edtInterval), Text(edtStart)});
  SetTimerInterval();
  SaveSchedule();
  CheckTimer();
}

void TfrmSched::FormClose() {
  // A count still in the Every field reaches the row before Modified is tested.
  CommitEveryField();
  // Answering no closes without saving; the unsaved rows stay in the grid only until the next
  // showing reloads the file.
  if (MFStringGrid1->Modified() && ConfirmYesNo("Save changes?")) SaveChanges1Click();
}

void TfrmSched::FormDestroy() { DropFileTarget1->UnregisterTarget(); }

// close() sends a close event, so this path also goes through closeEvent and its save question.
void TfrmSched::Close1Click() { close(); }

void TfrmSched::AddRow1Click() {
  MFStringGrid1->AppendRow();
  ShowCurrentRowInPanel();
}

void TfrmSched::DeleteRow1Click() {
  MFStringGrid1->RemoveRow(MFStringGrid1->Row());
  ShowCurrentRowInPanel();
}

void TfrmSched::BitBtn7Click() {
  // A forced run ignores the last-run date. Only the NotStarted outcome becomes an error here, and
  // Run reports it.
  if (RunRowIfDue(MFStringGrid1->Row(), true) == RunOutcome::NotStarted)
    throw EFOpenError(Format("Cannot start the compactor \"%s\"", host_.compactorPath()));
}

void TfrmSched::btnHelpClick() { Help().ShowTopic(SchedulerHelpTopic); }

void TfrmSched::DropFileTarget1Drop() {
  CellTable& cells = MFStringGrid1->Cells();
  for (const std::string& path : DropFileTarget1->DroppedFiles()) {
    // A dropped path goes into the last row, and a row is appended first only when that row
    // already has a config file. For example, two files dropped onto a table whose last row is
    // empty fill that row and then one new row.
    if (!cells.Cell(ConfigFileColumn, cells.RowCount() - 1).empty()) {
      cells.SetRowCount(cells.RowCount() + 1);
    }
    cells.SetCell(ConfigFileColumn, cells.RowCount() - 1, path);
    // Dropped entries are the user's work: closing asks before they are lost.
    MFStringGrid1->SetModified(true);
  }
}

void TfrmSched::MFStringGrid1Click() {
  UpdateFreq(MFStringGrid1->Cell(CodeColumn, MFStringGrid1->Row()));
}

void TfrmSched::MFStringGrid1KeyUp() {
  // A code typed into its own cell is not rewritten under the editor; the panel follows it.
  if (MFStringGrid1->Col() == CodeColumn && MFStringGrid1->InplaceEditor()) {
    ShowCurrentRowInPanel();
    return;
  }
  UpdateFreq(MFStringGrid1->Cell(CodeColumn, MFStringGrid1->Row()));
}

void TfrmSched::Edit1Exit() {
  // The flag is cleared first so CommitEveryField does not apply the same count a second time, as
  // when a command runs and the field later loses the focus.
  Edit1->setModified(false);
  ApplyPanelByUser();
}

void TfrmSched::KindChosen() { ApplyPanelByUser(); }

void TfrmSched::CommitEveryField() {
  if (Edit1->isModified()) Edit1Exit();
}

void TfrmSched::ApplyPanelByUser() {
  // The code is compared before and after, so choosing the kind and count a row already has leaves
  // Modified as it was.
  const int row = MFStringGrid1->Row();
  const std::string before = MFStringGrid1->Cell(CodeColumn, row);
  rgSchedClick();
  if (MFStringGrid1->Cell(CodeColumn, row) != before) MFStringGrid1->SetModified(true);
}

void TfrmSched::ShowCurrentRowInPanel() {
  const std::string code = MFStringGrid1->Cell(CodeColumn, MFStringGrid1->Row());
  const int kind = KindItemOf(code);
  // setChecked from code emits no idClicked, so KindChosen does not run and no code is written.
  rgSchedItems->button(kind)->setChecked(true);
  ShowKind(kind);
  // Only a count that converts: a code typed halfway must not leave the field without one,
  // as the field's count goes to every row selected next.
  const std::string count = ExtractField(code, '|', 1);
  int32_t value = 0;
  if (kind != AsNeeded && TryTextToInt(count, value)) Edit1->setText(BytesToQString(count));
}

int TfrmSched::SelectedKind() const { return rgSchedItems->checkedId(); }

void TfrmSched::ShowKind(int kind) {
  const bool hasKind = kind > AsNeeded;
  Label1->setVisible(hasKind);
  Edit1->setVisible(hasKind);
  Label2->setVisible(hasKind);
  if (hasKind) Label2->setText(kindLooks[kind].unit);
}

void TfrmSched::rgSchedClick() {
  const int row = MFStringGrid1->Row();
  // The row keeps its last-run date when its kind or count changes; a row without one gets today's
  // date.
  std::string date = ExtractField(MFStringGrid1->Cell(CodeColumn, row), '|', 2);
  if (date.empty()) date = DateToIsoText(clock_.Today());

  const int kind = SelectedKind();
  ShowKind(kind);
  // As Needed writes an empty code, which leaves the row out of every pass and out of CheckTimer's
  // test. Other kinds take Edit1's text unchecked, so a count that does not convert raises only
  // when the entry is run.
  MFStringGrid1->SetCell(CodeColumn, row, kind == AsNeeded ? std::string()
                                          : BuildScheduleCode(kindLooks[kind].letter, Text(Edit1), date));
}

void TfrmSched::UpdateFreq(const std::string& code) {
  // Unlike ShowCurrentRowInPanel, this rewrites the current row's code, using the count now in the
  // Every field.
  rgSchedItems->button(KindItemOf(code))->setChecked(true);
  rgSchedClick();
}

void TfrmSched::CheckTimer() {
  // The timer is disabled first and enabled at the first row with a code, so a table without codes
  // leaves it off.
  Timer1->SetEnabled(false);
  const CellTable& cells = MFStringGrid1->Cells();
  for (int row = cells.FixedRows(); row < cells.RowCount(); ++row) {
    if (!cells.Cell(CodeColumn, row).empty()) {
      Timer1->SetEnabled(true);
      return;
    }
  }
}

ScheduleRunContext TfrmSched::RunContext() {
  // compactorPath is passed as the host's function, so each run reads the path current at that
  // moment.
  return ScheduleRunContext{host_.compactorPath, launcher_, clock_, [this] { SaveSchedule(); }};
}

RunOutcome TfrmSched::RunRowIfDue(int row, bool forced) {
  return RunEntryIfDue(MFStringGrid1->Cells(), row, forced, RunContext());
}

void TfrmSched::Timer1Timer() {
  // A pending count is taken first, so the pass sees the current row as the panel shows it.
  CommitEveryField();
  // Entries are looked at only in ticks where IsStartHour accepts the Start Time field for the
  // clock's current hour.
  if (IsStartHour(Text(edtStart), clock_.CurrentHour())) {
    RunSchedulePass(MFStringGrid1->Cells(), RunContext(),
                    [this](std::exception_ptr error) { tickErrors_->Report(error); });
  }
}

void TfrmSched::showEvent(QShowEvent* event) {
  // Centred at every showing, after the layout has set the window's size.
  if (!event->spontaneous()) CentreOnScreen(this);
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, such as a restore; only a show the
  // program asked for reloads the table.
  if (!event->spontaneous()) Run(&TfrmSched::FormShow);
}

void TfrmSched::closeEvent(QCloseEvent* event) {
  // A save that fails at closing keeps the window open with its changes.
  bool closed = false;
  host_.runHandler([this, &closed] {
    FormClose();
    closed = true;
  });
  if (!closed) {
    event->ignore();
    return;
  }
  event->accept();
  // Once the close is accepted, done ends the exec loop that ShowModal is waiting in.
  QDialog::done(QDialog::Rejected);
}

// Every dialog rejection becomes a close, so it passes FormClose and its save question.
void TfrmSched::reject() { close(); }

void TfrmSched::keyPressEvent(QKeyEvent* event) {
  // The window has no Cancel button: Escape does not close it.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

bool TfrmSched::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::FocusOut) Run(&TfrmSched::Edit1Exit);
  // The base result is returned, so Edit1 still handles its own focus loss.
  return QDialog::eventFilter(watched, event);
}
