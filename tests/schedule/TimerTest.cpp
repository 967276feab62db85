#include "schedule/Timer.h"

#include <gtest/gtest.h>

#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

TEST(SchedulerTimer, TicksOnlyWhenEnabledWithAnIntervalAboveZero) {
  struct Step {
    const char* label;
    bool enabled;
    int32_t interval;
    bool ticking;
  };
  const Step steps[] = {
      {"created disabled", false, 60000, false},
      {"enabled", true, 60000, true},
      {"interval 0 stops the ticks", true, 0, false},
      {"an interval again starts them", true, 1800000, true},
      {"disabled", false, 1800000, false},
  };
  TTimer timer;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    timer.SetInterval(s.interval);
    timer.SetEnabled(s.enabled);
    EXPECT_EQ(timer.Ticking(), s.ticking);
  }
}

TEST(SchedulerTimer, TicksMissedWhileTheThreadIsBlockedAreNotQueued) {
  TTimer timer;
  QElapsedTimer clock;
  std::vector<qint64> ticks;  // when each tick came, in milliseconds
  qint64 blockEnd = 0;
  QObject::connect(&timer, &TTimer::Timer, [&] {
    ticks.push_back(clock.elapsed());
    // The first tick blocks as a compactor run does, for twenty intervals.
    if (ticks.size() == 1) {
      QThread::msleep(200);
      blockEnd = clock.elapsed();
    }
  });
  timer.SetInterval(10);
  timer.SetEnabled(true);
  clock.start();
  while (ticks.size() < 8 && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(ticks.size(), 8u);
  // Twenty queued ticks would all come at once after the block. The timer's own come at
  // most one at once and then no faster than one an interval, give or take a late one on
  // a busy machine.
  for (size_t k = 1; k < ticks.size(); ++k)
    EXPECT_LE(qint64(k), 3 + (ticks[k] - blockEnd) / 10) << "tick " << k << " came too early";
}

}  // namespace
