/*
 * Implements the crash dialog button. Setters store the image name or bar length and call
 * update(), so the next paintEvent draws the new state. In owner-drawn mode paintEvent draws
 * everything from the palette, the image name and bar_. Flash instead forces immediate repaints
 * while blocking.
 */
#include "crash/dialog/BoxPushButton.h"

#include <QPainter>
#include <QThread>

#include "crash/dialog/ButtonImage.h"

BoxPushButton::BoxPushButton(BoxButton id, const QString& caption, bool ownerDrawn,
                             QWidget* parent)
    : QPushButton(caption, parent), id_(id), ownerDrawn_(ownerDrawn),
      imageName_(kImageNames[Index(id)]) {
  // The object name is the image name at construction; a later SetImage does not change it.
  setObjectName(QString::fromLatin1(imageName_.data(), qsizetype(imageName_.size())));
}

void BoxPushButton::SetImage(std::string_view name) {
  imageName_ = name;
  update();
}

void BoxPushButton::SetBar(int length) {
  if (length == bar_) return;
  bar_ = length;
  update();
}

// Blocks the calling thread 100 ms per time. repaint() draws at once because no event loop runs
// during the sleep.
void BoxPushButton::Flash(int times) {
  for (int i = 0; i < times; ++i) {
    for (bool down : {true, false}) {
      setDown(down);
      repaint();
      QThread::msleep(50);
    }
  }
}

void BoxPushButton::paintEvent(QPaintEvent* event) {
  if (!ownerDrawn_) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QPalette& pal = palette();
  const bool pressed = isDown();
  const bool enabled = isEnabled();
  const QColor face = pal.color(QPalette::Button);
  const QColor text = pal.color(enabled ? QPalette::Active : QPalette::Disabled,
                                QPalette::ButtonText);
  // The one-pixel border left around inner is the frame painted in the shadow colour.
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  painter.fillRect(rect(), pal.color(QPalette::Shadow));
  painter.fillRect(inner, pressed ? text : face);
  // The bar is clipped to the inner width, so a length of 500 on a 100-pixel face fills it
  // exactly.
  if (bar_ > 0)
    painter.fillRect(
        QRect(inner.left(), inner.top(), std::min(bar_, inner.width()), inner.height()),
        pal.color(QPalette::Midlight).darker(115));
  QImage image = FaceImage(imageName_, face);
  if (pressed) image.invertPixels();
  if (!image.isNull()) painter.drawImage(3, 3, image);
  if (hasFocus()) {
    painter.setPen(QPen(pressed ? face : text, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }
  painter.setPen(pressed ? face : text);
  painter.setFont(font());
  // The caption area starts 22 pixels in, clearing the 16-pixel image drawn at x = 3.
  painter.drawText(rect().adjusted(22, 0, -3, 0), Qt::AlignCenter, this->text());
}
