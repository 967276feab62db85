#pragma once
// The bar that shows how far a long report has got: a borderless window on top of all,
// half the screen wide and 23 pixels high, centred, with the percentage in Arial 12
// pixels. It repaints only when the bar or the whole percent changes. Interface thread only.
#include <QWidget>

class ProgressWindow : public QWidget {
  Q_OBJECT
public:
  ProgressWindow();
  void SetPerMille(int perMille);
  int Percent() const { return (perMille_ + 5) / 10; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int BarLength(int perMille) const { return width() * perMille / 1000; }
  int perMille_ = 0;
};
