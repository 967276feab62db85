/*
 * Keeps a process-wide record of the ten latest exception times and tests it against a limit in
 * seconds.
 */
#include "crash/flow/ExceptionHistory.h"

#include <ctime>

ExceptionTimes& ExceptionHistory() {
  // A function-local static, zero-filled, so every slot starts empty.
  static ExceptionTimes history{};
  return history;
}

void PushException(ExceptionTimes& history, std::int64_t now) {
  // Works from the end, so the oldest entry drops off. {5,4,…} with now 9 becomes {9,5,4,…}.
  for (size_t i = history.size() - 1; i > 0; --i) history[i] = history[i - 1];
  history[0] = now;
}

bool CheckCondition(int n, const ExceptionTimes& history, std::int64_t now) {
  const auto limit = static_cast<std::uint32_t>(n);
  if (limit == 0) return false;
  if (limit == 1) return true;
  for (std::int64_t entry : history) {
    // With n 30 and now 1000, an oldest entry of 975 lies 25 s back and passes; 969 lies 31 s back
    // and fails.
    if (entry == 0 || now - entry > static_cast<std::int64_t>(limit)) return false;
  }
  return true;
}

bool CheckCondition(int n) { return CheckCondition(n, ExceptionHistory(), NowSeconds()); }

std::int64_t NowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
