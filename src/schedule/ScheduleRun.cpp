#include "schedule/ScheduleRun.h"

#include <cstdint>
#include <exception>
#include <string>

#include "base/Exceptions.h"
#include "grid/CellTable.h"
#include "profile/IsoDate.h"
#include "profile/Numbers.h"
#include "profile/TextFields.h"
#include "schedule/ScheduleEntry.h"
#include "shell/CommandLine.h"

namespace {

// The last run recorded in a code; an empty, missing or malformed date makes it day zero,
// so that the entry is due at once.
TDate LastRunDate(const std::string& code, int currentYear) {
  try {
    return IsoTextToDate(ExtractField(code, '|', 2), currentYear);
  } catch (const std::exception&) {
    return DayZero;
  }
}

// "Schedule row 2 "Nightly sales"": the row's number as the grid counts it, and its
// description, or its configuration file when it has none.
std::string RowName(const CellTable& table, int row) {
  const ScheduleEntry entry = EntryOfRow(table, row);
  const std::string& name = entry.Description.empty() ? entry.ConfigFile : entry.Description;
  std::string text = "Schedule row " + std::to_string(row);
  if (!name.empty()) text += " \"" + name + "\"";
  return text;
}

}  // namespace

RunOutcome RunEntryIfDue(CellTable& table, int row, bool forced, const ScheduleRunContext& context) {
  const ScheduleEntry entry = EntryOfRow(table, row);
  if (entry.Code.empty()) return RunOutcome::NotRun;

  const char kind = ScheduleKind(entry.Code);
  const int32_t count = TextToInt(ExtractField(entry.Code, '|', 1));
  const TDate today = context.clock.Today();
  const TDate last = forced ? DayZero : LastRunDate(entry.Code, int{today.year()});
  if (!IsDue(kind, count, last, today)) return RunOutcome::NotRun;

  // The day the run begins is recorded, also when the compactor ends after midnight.
  const TDate runDate = today;
  const std::string commandLine = CompactorCommandLine(context.compactorPath(), entry.ConfigFile);
  if (!context.launcher.RunAndWait(commandLine)) return RunOutcome::NotStarted;

  table.SetCell(CodeColumn, row,
                BuildScheduleCode(kind, std::to_string(count), DateToIsoText(runDate)));
  context.saveTable();
  return RunOutcome::Ran;
}

void RunSchedulePass(CellTable& table, const ScheduleRunContext& context,
                     const std::function<void(std::exception_ptr)>& reportError) {
  for (int row = table.FixedRows(); row < table.RowCount(); ++row) {
    if (table.Cell(CodeColumn, row).empty()) continue;
    try {
      RunEntryIfDue(table, row, false, context);
    } catch (Exception& error) {
      error.SetMessage(RowName(table, row) + ": " + error.Message());
      reportError(std::current_exception());
    } catch (...) {
      reportError(std::current_exception());
    }
  }
}
