#pragma once
// Types text into a widget one key press at a time, characters outside ASCII included
// (QTest's own keyClicks takes only what maps to a key of the US layout).

#include <QString>
#include <QTest>
#include <QWidget>

inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const auto key = Qt::Key(c.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
  }
}
