#pragma once
// The crash dialog: the message, the buttons by id, the report below them once shown.
// It tells the user that an error occurred (or that the program seems frozen) and ends
// with the user's choice: continue, restart or close. Interface thread only.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <optional>

#include "crash/dialog/DialogLayout.h"
#include "crash/dialog/DialogProtocol.h"
#include "crash/dialog/ReportActions.h"

class BoxPushButton;
class QFrame;
class QPlainTextEdit;

class ExceptionBox : public QDialog {
  Q_OBJECT
public:
  explicit ExceptionBox(DialogRequest request, QWidget* parent = nullptr);

  // Beeps, shows the window centred as if expanded, on top and active, and starts the
  // countdown.
  void Open();
  // The frozen main thread answers again: the dialog ends as if continued.
  void Recovered();

  // The choice, once made.
  std::optional<HelperAnswer> Answer() const { return answer_; }
  BoxPushButton* Button(BoxButton id) const { return buttons_[Index(id)]; }
  QPlainTextEdit* Details() const { return details_; }
  bool Expanded() const { return expanded_; }
  const DialogLayout& Layout() const { return layout_; }
  void SetPrinterSetup(PrinterSetup setup) { printerSetup_ = std::move(setup); }

signals:
  void Decided(HelperAnswer answer);

protected:
  void reject() override;  // Escape
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void CreateButtons();
  void CreateDetails();
  void Press(BoxButton id);
  void Act(BoxButton id);
  void Finish(HelperAnswer answer);
  void CloseRequest();
  void ShowDetails();
  void Tick();

  DialogRequest request_;
  QFont dialogFont_, reportFont_;
  DialogLayout layout_;
  std::array<BoxPushButton*, kButtonCount> buttons_{};
  QFrame* frame_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  std::optional<BoxButton> countdown_;
  QElapsedTimer countdownStart_;
  QTimer countdownTimer_;
  bool expanded_ = false;
  std::optional<HelperAnswer> answer_;
  PrinterSetup printerSetup_ = AskForPrinter;
};
