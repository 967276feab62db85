// One timer pass over a schedule of 10,000 entries, none of them due (each ran today),
// against the least any pass must do: read every code and find its two separators.
#include <benchmark/benchmark.h>

#include <string>

#include "grid/CellTable.h"
#include "profile/IsoDate.h"
#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleRun.h"

namespace {

constexpr int EntryCount = 10000;

// Fills rows 1 to EntryCount, leaving row 0 free, and cycles the kinds by row modulo 3 (row 1 gets
// 'w', row 3 gets 'd'); each code carries today's date, so no entry is due.
CellTable ScheduleRanToday() {
  const std::string today = DateToIsoText(SystemScheduleClock().Today());
  const char kinds[] = {'d', 'w', 'm'};
  CellTable table(4, 1 + EntryCount, 1, 1);
  for (int row = 1; row <= EntryCount; ++row) {
    table.SetCell(DescriptionColumn, row, "Entry " + std::to_string(row));
    table.SetCell(ConfigFileColumn, row, "/srv/configs/entry" + std::to_string(row) + ".cfg");
    table.SetCell(CodeColumn, row, BuildScheduleCode(kinds[row % 3], "1", today));
  }
  return table;
}

// Starts nothing and reports success, so an entry taken as due would still cost nothing beyond the
// run counter.
class NoLauncher final : public CompactorLauncher {
public:
  bool RunAndWait(const std::string&) override { return true; }
};

void BM_TimerPassNothingDue(benchmark::State& state) {
  CellTable table = ScheduleRanToday();
  NoLauncher launcher;
  int runs = 0;
  // The callback counts runs; any count after the loop means an entry was treated as due, and the
  // result is marked as an error.
  const ScheduleRunContext context{[] { return std::string("/opt/Brenvoll.exe"); }, launcher,
                                   SystemScheduleClock(), [&runs] { ++runs; }};
  int errors = 0;
  for (auto _ : state) RunSchedulePass(table, context, [&errors](std::exception_ptr) { ++errors; });
  if (runs != 0) state.SkipWithError("an entry was due");
  if (errors != 0) state.SkipWithError("an entry raised an error");
  state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_TimerPassNothingDue)->Unit(benchmark::kMicrosecond);

void BM_PeerReadCodesOnly(benchmark::State& state) {
  const CellTable table = ScheduleRanToday();
  for (auto _ : state) {
    size_t separators = 0;
    // Starts at row 1 to match the rows ScheduleRanToday fills.
    for (int row = 1; row < table.RowCount(); ++row) {
      const std::string& code = table.Cell(CodeColumn, row);
      const size_t first = code.find('|');
      // Adds both separator positions together only so that the compiler cannot drop the searches;
      // the sum itself has no meaning.
      separators += first + code.find('|', first + 1);
    }
    benchmark::DoNotOptimize(separators);
  }
  state.SetItemsProcessed(state.iterations() * EntryCount);
}
BENCHMARK(BM_PeerReadCodesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
