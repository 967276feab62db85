/*
 * A line edit for a file name with a trailing browse action. The action or ClickKey opens a file
 * dialog through Dialogs(), starting from the field's text and InitialDir; a chosen file's field
 * text replaces the text, and its folder becomes the next InitialDir.
 */
#include "shell/FilenameEdit.h"

#include <QAction>
#include <QIcon>
#include <QKeyEvent>

#include "ShellPictures.h"
#include "shell/BrowseSteps.h"
#include "shell/BundledPicture.h"
#include "shell/Dialogs.h"
#include "shell/TextBytes.h"

TFilenameEdit::TFilenameEdit(QWidget* parent) : QLineEdit(parent) {
  browseButton_ = addAction(ThemeIcon("document-open", BrowsePicture), QLineEdit::TrailingPosition);
  browseButton_->setObjectName("btnBrowse");
  browseButton_->setToolTip("Browse");
  connect(browseButton_, &QAction::triggered, this, [this] { Browse(); });
  // Files dropped on the field are not taken; the windows have drop targets for that.
  setAcceptDrops(false);
}

// Returns false on cancel and leaves the text and InitialDir unchanged; in both cases focus comes
// back to the field when it can take it.
bool TFilenameEdit::Browse() {
  BrowseStart start = BrowseStartFor(QStringToBytes(text()), InitialDir);
  FileDialogRequest request;
  request.kind = FileDialogKind::Open;
  request.title = DialogTitle;
  request.filter = Filter;
  request.initialDir = start.initialDir;
  request.fileName = start.fileName;
  std::optional<std::string> chosen = Dialogs().ChooseFile(request);
  if (focusPolicy() != Qt::NoFocus && isEnabled()) setFocus();
  if (!chosen) return false;
  setText(BytesToQString(FieldTextForChosenPath(*chosen)));
  InitialDir = FolderOf(*chosen);
  return true;
}

void TFilenameEdit::keyPressEvent(QKeyEvent* event) {
  // ClickKey is consumed here; every other key goes to QLineEdit.
  if (QKeySequence(event->keyCombination()) == ClickKey) {
    Browse();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}
