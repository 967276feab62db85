#pragma once
// The times of the most recent exceptions, and the conditions on them that close or
// restart the program automatically.

#include <array>
#include <cstdint>

// Whole seconds of system time, newest first; 0 is an empty slot.
using ExceptionTimes = std::array<std::int64_t, 10>;

// The process's history (a restarted instance takes over its predecessor's).
ExceptionTimes& ExceptionHistory();

// Moves the entries down one place and puts now first.
void PushException(ExceptionTimes& history, std::int64_t now);

// n = 0: false; n = 1: true; n compared unsigned, so negative n is very large. Else
// true only when all ten entries are set and none lies more than n seconds before now
// (later than now counts as within): the tenth exception within n seconds.
bool CheckCondition(int n, const ExceptionTimes& history, std::int64_t now);
// The same on the process's history and the current time.
bool CheckCondition(int n);

// System time in whole seconds.
std::int64_t NowSeconds();
