/*
 * Builds the crash dialog from one DialogRequest and turns the user's choice into a HelperAnswer.
 * The constructor measures captions and message, computes the layout once, and places the buttons
 * and the optional report frame at its rectangles. Open shows the window and starts the countdown
 * timer, whose Tick presses the countdown button when the bar is full. Every click passes through
 * Press, which stops the countdown and flashes the button, to Act, which either works on the
 * report or calls Finish. Finish keeps only the first answer, emits Decided and hides; Escape and
 * window close go through CloseRequestAction instead.
 */
#include "crash/dialog/ExceptionBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScreen>

#include "crash/dialog/BoxPushButton.h"
#include "crash/dialog/DialogRules.h"
#include "shell/Dialogs.h"
#include "shell/TextBytes.h"

namespace {

QString Text(const std::string& bytes) { return BytesToQString(bytes); }

// The report's lines end in CRLF; each pair becomes one newline for the plain text edit.
QString ReportForDisplay(const std::string& report) {
  return Text(report).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

ExceptionBox::ExceptionBox(DialogRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)), dialogFont_("MS Sans Serif"),
      reportFont_("Courier New") {
  // Where the sans-serif face of that name is missing, its metric twin stands in rather
  // than whatever fontconfig would pick.
  dialogFont_.setFamilies({"MS Sans Serif", "Liberation Sans"});
  dialogFont_.setPixelSize(12);
  reportFont_.setPixelSize(11);
  reportFont_.setStyleHint(QFont::Monospace);
  setFont(dialogFont_);
  setObjectName("FaultboxWndClass");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setWindowTitle(Text(request_.title));
  setAutoFillBackground(true);

  countdown_ = CountdownButton(request_);
  const QFontMetrics metrics(dialogFont_);
  const QString message = Text(request_.text);
  LayoutInput input;
  input.detailsAtStart = request_.detailsAtStart;
  const auto exists = ExistingButtons(request_);
  // Only existing buttons get a caption width; the rest keep their default in LayoutInput.
  for (int i = 0; i < kButtonCount; ++i)
    if (exists[i]) input.captionWidths[i] = metrics.horizontalAdvance(Text(request_.captions[i]));
  // Called by ComputeDialogLayout with a wrap width; the huge height keeps the measured text from
  // being cut short. It holds metrics and message by reference, so it may only be used during that
  // call.
  input.measureText = [&](int wrap) {
    const QRect r = metrics.boundingRect(QRect(0, 0, wrap, 1 << 20), Qt::TextWordWrap, message);
    return TextSize{r.width(), r.height()};
  };
  layout_ = ComputeDialogLayout(input);

  CreateButtons();
  // Without details frame_ and details_ stay null, which ShowDetails and the visibility step below
  // check for.
  if (layout_.hasDetails) CreateDetails();
  expanded_ = request_.detailsAtStart;
  setFixedSize(expanded_ ? layout_.expandedWidth : layout_.width,
               expanded_ ? layout_.expandedHeight : layout_.collapsedHeight);
  if (frame_) frame_->setVisible(expanded_);

  // The countdown button is made default and given focus, so Enter presses it.
  if (countdown_) {
    BoxPushButton* button = buttons_[Index(*countdown_)];
    button->setDefault(true);
    button->setFocus();
  }
  // The timer is only connected here; Open starts it, and Tick then runs every 10 ms to redraw the
  // bar.
  countdownTimer_.setInterval(10);
  connect(&countdownTimer_, &QTimer::timeout, this, &ExceptionBox::Tick);
}

void ExceptionBox::CreateButtons() {
  for (int i = 0; i < kButtonCount; ++i) {
    // A button without a layout rectangle gets no widget; its slot in buttons_ stays null, so
    // Button(id) can return null.
    if (!layout_.buttons[i]) continue;
    const BoxRect& r = *layout_.buttons[i];
    auto* button = new BoxPushButton(BoxButton(i), Text(request_.captions[i]),
                                     request_.ownerDrawnButtons, this);
    button->setGeometry(r.x, r.y, r.width, r.height);
    button->setAutoDefault(true);
    // Each click reaches Press with the button's index captured by value.
    connect(button, &QPushButton::clicked, this, [this, i] { Press(BoxButton(i)); });
    buttons_[i] = button;
  }
  if (BoxPushButton* go = buttons_[Index(BoxButton::Continue)]; go && ContinueDisabled(request_)) {
    go->setEnabled(false);
    go->SetImage(kCantContinueImage);
  }
}

void ExceptionBox::CreateDetails() {
  frame_ = new QFrame(this);
  frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame_->setGeometry(layout_.frame.x, layout_.frame.y, layout_.frame.width, layout_.frame.height);
  details_ = new QPlainTextEdit(frame_);
  details_->setObjectName("details");
  details_->setReadOnly(true);
  details_->setLineWrapMode(QPlainTextEdit::NoWrap);
  details_->setFont(reportFont_);
  details_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  details_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  details_->setGeometry(layout_.edit.x, layout_.edit.y, layout_.edit.width, layout_.edit.height);
  details_->setPlainText(ReportForDisplay(request_.report));
  if (request_.clipboardCopy) CopyToClipboard(request_.report);
}

void ExceptionBox::Open() {
  // The countdown runs only when there is a countdown button, the buttons are owner-drawn (they
  // draw the bar) and the seconds are not zero.
  if (countdown_ && request_.ownerDrawnButtons && request_.countdownSeconds != 0) {
    countdownStart_.start();
    countdownTimer_.start();
  }
  QApplication::beep();
  // Centred as if expanded, so showing the report grows the window downwards in place.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - layout_.expandedWidth) / 2,
         area.y() + (area.height() - layout_.expandedHeight) / 2);
  }
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

// If an answer was already given, Finish ignores this.
void ExceptionBox::Recovered() { Finish(HelperAnswer::Continue); }

void ExceptionBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setFont(dialogFont_);
  // The message is painted here in the layout's text rectangle rather than held by a label widget.
  painter.drawText(QRect(layout_.text.x, layout_.text.y, layout_.text.width, layout_.text.height),
                   Qt::TextWordWrap, Text(request_.text));
}

void ExceptionBox::Tick() {
  // Tick only runs while the timer is active, and Open starts it only when countdown_ is set.
  BoxPushButton* button = buttons_[Index(*countdown_)];
  const int width = button->width() - 2;  // inside the frame
  const int64_t length =
      CountdownBarLength(countdownStart_.elapsed(), width, request_.countdownSeconds);
  // Once the bar would pass the width, click() emits clicked, which reaches Press; Press stops the
  // timer, so the press happens once.
  if (length > width) {
    button->click();
    return;
  }
  button->SetBar(int(length));
}

void ExceptionBox::Press(BoxButton id) {
  // Any press, by the user or the countdown, ends the countdown and clears its bar.
  if (countdownTimer_.isActive()) {
    countdownTimer_.stop();
    buttons_[Index(*countdown_)]->SetBar(0);
  }
  if (request_.ownerDrawnButtons) {
    // Mail, save and print can take a while, so they get the wait cursor and Flash(4) instead of
    // Flash(1).
    const bool slow = id == BoxButton::Mail || id == BoxButton::Save || id == BoxButton::Print;
    if (slow) QApplication::setOverrideCursor(Qt::WaitCursor);
    buttons_[Index(id)]->Flash(slow ? 4 : 1);
    if (slow) QApplication::restoreOverrideCursor();
  }
  Act(id);
}

void ExceptionBox::Act(BoxButton id) {
  switch (id) {
    case BoxButton::Show:
      ShowDetails();
      break;
    case BoxButton::Continue:
      // Continue on an exception that cannot continue answers Close.
      Finish(request_.canContinue ? HelperAnswer::Continue : HelperAnswer::Close);
      break;
    case BoxButton::Restart:
      Finish(HelperAnswer::Restart);
      break;
    case BoxButton::Close:
      Finish(HelperAnswer::Close);
      break;
    case BoxButton::Mail:
      MailReportAsked(request_);
      break;
    case BoxButton::Save:
      // After a successful save to a fixed path, the Save button is removed. With a relative path
      // it stays, so the user can save again. A failed or cancelled save beeps.
      if (SaveReportAsked(request_)) {
        if (!request_.reportFileRelative) {
          buttons_[Index(id)]->deleteLater();
          buttons_[Index(id)] = nullptr;
        }
      } else {
        QApplication::beep();
      }
      break;
    case BoxButton::Print: {
      QPrinter printer;
      // The && skips printing when printerSetup_ (AskForPrinter unless replaced) returns false;
      // either failure beeps.
      const bool printed = printerSetup_(printer, this) &&
                           PrintReportOn(printer, request_.report,
                                         request_.captions[Index(BoxButton::Print)]);
      if (!printed) QApplication::beep();
      break;
    }
  }
}

void ExceptionBox::ShowDetails() {
  // The right-hand group moves right by the width gained. For example, 400 wide expanding to 600
  // moves each of those buttons by 200 pixels.
  const int gained = layout_.expandedWidth - width();
  for (BoxButton id : kRightGroup)
    if (BoxPushButton* button = buttons_[Index(id)])
      button->move(button->x() + gained, button->y());
  if (BoxPushButton* show = buttons_[Index(BoxButton::Show)]) {
    // deleteLater, because this may run inside the Show button's own clicked handler.
    show->deleteLater();
    buttons_[Index(BoxButton::Show)] = nullptr;
  }
  expanded_ = true;
  setFixedSize(layout_.expandedWidth, layout_.expandedHeight);
  if (frame_) frame_->setVisible(true);
  if (request_.clipboardCopy) CopyToClipboard(request_.report);
}

void ExceptionBox::Finish(HelperAnswer answer) {
  // Only the first answer counts, so a late Recovered, countdown or close request after a click
  // changes nothing.
  if (answer_) return;
  answer_ = answer;
  countdownTimer_.stop();
  emit Decided(answer);
  hide();
}

void ExceptionBox::CloseRequest() {
  // When no action fits, the request does nothing and the dialog stays open.
  if (const std::optional<BoxButton> action = CloseRequestAction(request_, countdown_))
    Act(*action);
}

// Escape becomes a close request instead of QDialog's plain rejection.
void ExceptionBox::reject() { CloseRequest(); }

void ExceptionBox::closeEvent(QCloseEvent* event) {
  // Before an answer the close is refused and handled as a close request. After one, the window
  // may close.
  if (answer_) return;  // decided: closing the window is all that is left
  event->ignore();
  CloseRequest();
}
