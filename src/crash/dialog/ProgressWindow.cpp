/*
 * Draws the report's progress bar and skips repaints that would change neither the bar's length
 * nor the whole percent.
 */
#include "crash/dialog/ProgressWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

ProgressWindow::ProgressWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName("progress");
  QFont font("Arial");
  font.setPixelSize(12);
  setFont(font);
  // On a screen 1920 wide, the window is 960 by 23 pixels, starting at x 480.
  const QRect area = QGuiApplication::primaryScreen()->geometry();
  setFixedSize(area.width() / 2, 23);
  move(area.x() + area.width() / 4, area.y() + (area.height() - 23) / 2);
}

void ProgressWindow::SetPerMille(int perMille) {
  perMille = std::clamp(perMille, 0, 1000);
  // Both tests compare against the old value before it is stored. For example, 123 to 125 per
  // mille changes the percent from (123+5)/10 = 12 to (125+5)/10 = 13, so the window repaints.
  const bool changed = BarLength(perMille) != BarLength(perMille_) ||
                       (perMille + 5) / 10 != Percent();
  perMille_ = perMille;
  if (changed) update();
}

void ProgressWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.color(QPalette::Window));
  painter.fillRect(QRect(0, 0, BarLength(perMille_), height()), pal.color(QPalette::Highlight));
  painter.setPen(pal.color(QPalette::Shadow));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(pal.color(QPalette::WindowText));
  painter.drawText(rect(), Qt::AlignCenter, QString::number(Percent()) + "%");
}
