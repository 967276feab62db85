#include "crash/qtbridge/HoldPointHook.h"

#include <QAbstractEventDispatcher>
#include <QVariant>

#include "crash/threads/ThreadHold.h"

void HookHoldPoint(QAbstractEventDispatcher* dispatcher) {
  static const char* const kHooked = "brenvollHoldPoint";
  if (!dispatcher || dispatcher->property(kHooked).toBool()) return;
  dispatcher->setProperty(kHooked, true);
  // A pass starts with one of the two, depending on the dispatcher and whether it may
  // wait; both lie outside any event handler.
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, &HoldPoint,
                   Qt::DirectConnection);
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, &HoldPoint,
                   Qt::DirectConnection);
}
