#pragma once
// A crash dialog button. Owner-drawn: face, dark frame, the image at (3, 3), the caption,
// inverted while pressed, and the countdown bar filling the face from the left. Otherwise
// an ordinary push button without image or bar. Interface thread only.
#include <QImage>
#include <QPushButton>

#include "crash/dialog/DialogButtons.h"

class BoxPushButton : public QPushButton {
  Q_OBJECT
public:
  BoxPushButton(BoxButton id, const QString& caption, bool ownerDrawn, QWidget* parent);

  BoxButton Id() const { return id_; }
  // The image shown from now on (the continue button swaps to "cantContinue").
  void SetImage(std::string_view name);
  // Bar length in pixels; repaints only when it changed.
  void SetBar(int length);
  int Bar() const { return bar_; }
  // Shows the pressed and the normal face in turn, 50 ms each, `times` times.
  void Flash(int times);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  BoxButton id_;
  bool ownerDrawn_;
  std::string_view imageName_;
  int bar_ = 0;
};
