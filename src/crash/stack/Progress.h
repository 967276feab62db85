#pragma once
// The progress of a long trace on a 0..1000 per-mille scale split into weighted stages.
// It decides when a progress bar is worth showing (the work has taken more than 750 ms and
// is not yet half done) and hands every change to a callback; showing the bar is the
// caller's business, since no window can be made on the thread that handles a crash.
// Not for signal handlers.
#include <chrono>

#include "crash/stack/TraceStack.h"

class TProgress {
public:
  explicit TProgress(TTraceProgress report);
  // The stretch [from, to] of the whole scale that the next Move calls fill.
  void Stage(int from, int to);
  // Moves to done / total of the current stage.
  void Move(size_t done, size_t total);
  int PerMille() const { return perMille_; }
  bool BarShown() const { return barShown_; }

private:
  TTraceProgress report_;
  std::chrono::steady_clock::time_point start_;
  int from_ = 0, to_ = 0;
  int perMille_ = -1;
  bool barShown_ = false;
};
