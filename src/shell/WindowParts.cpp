/*
 * Builds the pieces the program's windows share: named menu items, menu bar separators, toolbar
 * buttons and centring on the screen. A menu bar separator is a plain separator action plus one
 * painter object per bar. The painter filters the bar's paint events and draws a sunken line over
 * each separator after the bar has painted itself.
 */
#include "shell/WindowParts.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

QAction* MenuItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  return item;
}

namespace {

// Draws a sunken line where a menu bar holds a separator, over the bar's own painting,
// between the items on either side of it.
class MenuBarSeparatorPainter final : public QObject {
public:
  static constexpr char Name[] = "MenuBarSeparatorPainter";

  // Parented to the bar, so it goes when the bar goes. Installing itself as the bar's filter sends
  // every later paint of the bar through eventFilter.
  explicit MenuBarSeparatorPainter(QMenuBar* bar) : QObject(bar), bar_(bar) {
    setObjectName(Name);
    bar->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The re-sent paint event comes back through this filter, and painting_ lets it pass to the
    // bar's own painting. Returning true afterwards keeps the bar from painting a second time over
    // the line.
    if (watched != bar_ || event->type() != QEvent::Paint || painting_) return false;
    painting_ = true;
    QCoreApplication::sendEvent(bar_, event);
    painting_ = false;
    QPainter painter(bar_);
    const QList<QAction*> items = bar_->actions();
    // The first and last actions are skipped, since a separator there lacks a neighbour on one
    // side. The line sits midway between the neighbours, so right edge 100 and left edge 111 give
    // x = 105. It stops 3 pixels short of the items' top and bottom.
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
      if (!items[i]->isSeparator()) continue;
      const QRect before = bar_->actionGeometry(items[i - 1]);
      const QRect after = bar_->actionGeometry(items[i + 1]);
      if (before.isEmpty() || after.isEmpty()) continue;
      const int x = (before.right() + after.left()) / 2;
      const int top = before.top() + 3;
      const int bottom = before.bottom() - 3;
      painter.setPen(bar_->palette().color(QPalette::Dark));
      painter.drawLine(x, top, x, bottom);
      painter.setPen(bar_->palette().color(QPalette::Light));
      painter.drawLine(x + 1, top, x + 1, bottom);
    }
    return true;
  }

private:
  QMenuBar* bar_;
  bool painting_ = false;
};

}  // namespace

QAction* MenuBarSeparator(QMenuBar* bar, const char* name) {
  QAction* separator = bar->addSeparator();
  separator->setObjectName(name);
  // Looked up by object name among the direct children, so a bar with several separators gets one
  // painter.
  if (!bar->findChild<QObject*>(MenuBarSeparatorPainter::Name, Qt::FindDirectChildrenOnly))
    new MenuBarSeparatorPainter(bar);
  return separator;
}

QToolButton* ToolbarButton(QWidget* parent, const char* name, const char* caption,
                           const char* hint, const QIcon& picture) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  button->setIcon(picture);
  button->setIconSize(QSize(24, 24));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}
