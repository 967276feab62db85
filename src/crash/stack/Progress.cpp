/*
 * Maps each stage's done/total onto its stretch of the per-mille scale, and calls the callback
 * only when the value changes.
 */
#include "crash/stack/Progress.h"

#include <algorithm>

namespace {

constexpr auto kBarDelay = std::chrono::milliseconds(750);
constexpr int kBarBelow = 500;

}  // namespace

TProgress::TProgress(TTraceProgress report)
    : report_(std::move(report)), start_(std::chrono::steady_clock::now()) {}

void TProgress::Stage(int from, int to) {
  from_ = from, to_ = to;
  Move(0, 1);
}

void TProgress::Move(size_t done, size_t total) {
  // For stage 25..650 with 3 of 10 done: 25 + 625 * 3 / 10 = 212. A total of 0 jumps to the
  // stage's end.
  const int now = total ? from_ + int((to_ - from_) * std::min(done, total) / total) : to_;
  if (now == perMille_) return;
  perMille_ = now;
  // Once shown, the bar stays shown.
  if (!barShown_ && perMille_ < kBarBelow && std::chrono::steady_clock::now() - start_ > kBarDelay)
    barShown_ = true;
  if (report_) report_(perMille_, barShown_);
}
