// The main window's controls, menus and layout: a toolbar panel along the top and, below
// it, the labelled fields one per row.
#include <QCheckBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QToolButton>

#include "MainWindowPictures.h"
#include "config/fCfgMain.h"
#include "shell/BundledPicture.h"
#include "shell/DropFileTarget.h"
#include "shell/FilenameEdit.h"
#include "shell/WindowParts.h"

namespace {

// Layout in pixels. The label column starts at 8 and is 120 wide; the fields start at 136, 8 px
// after the labels, and are 385 wide, so they end at 521 inside the 534 client width. Rows are 21
// high with a step of 25, which leaves 4 px between them.
constexpr int ClientWidth = 534;
constexpr int ClientHeight = 347;
constexpr int ToolbarHeight = 57;
constexpr int LabelLeft = 8;
constexpr int LabelWidth = 120;
constexpr int FieldLeft = 136;
constexpr int FieldWidth = 385;
constexpr int RowHeight = 21;
constexpr int RowStep = 25;
// The list box height. With the 6 px added after it, the rows below move down by 103, about four
// row steps.
constexpr int ListHeight = 97;

// Shows every character of a password-mode field as "#", at once.
class HashEchoStyle final : public QProxyStyle {
public:
  // Gives password-mode fields "#" as the echo character and no mask delay, so a typed character
  // is never shown, not even briefly. Every other hint is the base style's.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '#';
    if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// One style object, made on the first call and never freed, is shared by the login and password
// fields. A widget does not take ownership of a style set on it, so the style has to outlive both
// fields.
QStyle* HashEcho() {
  static HashEchoStyle* style = new HashEchoStyle;
  return style;
}

QToolButton* ToolbarButton(QWidget* panel, int index, const char* name, const char* caption,
                           const char* hint, const char* themeIcon,
                           const TBundledPicture& bundled) {
  // Qualified with :: to reach the global ToolbarButton; unqualified, the name would find this
  // overload in the unnamed namespace and stop there.
  QToolButton* button =
      ::ToolbarButton(panel, name, caption, hint, ThemeIcon(themeIcon, bundled));
  // Buttons are 65 px apart and 55 high, starting 1 px in: index 5 starts at 326, and 1 + 55 = 56
  // stays inside the 57-px toolbar panel.
  button->setGeometry(1 + index * 65, 1, 65, 55);
  return button;
}

QLabel* RowLabel(QWidget* panel, const char* caption, int top, QWidget* buddy) {
  auto* label = new QLabel(caption, panel);
  label->setGeometry(LabelLeft, top, LabelWidth, RowHeight);
  // Right alignment makes each label's text end at 128, just before its field.
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setBuddy(buddy);
  return label;
}

template <typename Field>
Field* RowField(QWidget* panel, const char* name, int top, int width = FieldWidth) {
  auto* field = new Field(panel);
  field->setObjectName(name);
  field->setGeometry(FieldLeft, top, width, RowHeight);
  return field;
}

TFilenameEdit* FileField(QWidget* panel, const char* name, int top) {
  auto* field = RowField<TFilenameEdit>(panel, name, top);
  // The browse button's name follows its field's, so each file field's button has a name of its
  // own.
  field->BrowseButton()->setObjectName(QString(name) + "Browse");
  return field;
}

QLineEdit* HashEchoField(QWidget* panel, const char* name, int top, int width) {
  auto* field = RowField<QLineEdit>(panel, name, top, width);
  field->setStyle(HashEcho());
  field->setEchoMode(QLineEdit::Password);
  return field;
}

QCheckBox* CheckBox(QWidget* panel, const char* name, const char* caption, QRect where) {
  auto* box = new QCheckBox(caption, panel);
  box->setObjectName(name);
  box->setGeometry(where);
  return box;
}

}  // namespace

void TForm1::BuildControls() {
  setObjectName("Form1");
  // There is no maximise button and the fixed-size hint is set; together with the fixed sizes
  // below, the window keeps one size.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(QFont("Arial", 8));

  auto* client = new QWidget(this);
  client->setObjectName("Client");
  client->setFixedSize(ClientWidth, ClientHeight);
  setCentralWidget(client);

  Panel1 = new QFrame(client);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setGeometry(0, 0, ClientWidth, ToolbarHeight);
  BitBtn1 = ToolbarButton(Panel1, 0, "BitBtn1", "New", "New configuration", "document-new",
                          DocumentNewPicture);
  BitBtn2 = ToolbarButton(Panel1, 1, "BitBtn2", "Open", "Open an exisitng configuration file",
                          "document-open", DocumentOpenPicture);
  BitBtn3 = ToolbarButton(Panel1, 2, "BitBtn3", "Save", "Save current configuration file",
                          "document-save", DocumentSavePicture);
  BitBtn4 = ToolbarButton(Panel1, 3, "BitBtn4", "Delete",
                          "Removes selected database from compaction configuration",
                          "edit-delete", EditDeletePicture);
  BitBtn5 = ToolbarButton(Panel1, 4, "BitBtn5", "Schedule", "Show scheduler configuration screen",
                          "x-office-calendar", CalendarPicture);
  BitBtn6 = ToolbarButton(Panel1, 5, "BitBtn6", "Help", "Help", "help-contents",
                          HelpContentsPicture);

  Panel2 = new QFrame(client);
  Panel2->setObjectName("Panel2");
  Panel2->setFrameShape(QFrame::StyledPanel);
  // The fields panel fills the client area below the toolbar: 347 - 57 = 290 high.
  Panel2->setGeometry(0, ToolbarHeight, ClientWidth, ClientHeight - ToolbarHeight);

  // Rows from the top of the fields panel; the list box takes four rows' height.
  int top = 8;
  // Traced from top = 8, the rows fall at 8, 33 and 58 (the list), then at 161, 186, 211, 236 and
  // 261. The last row ends at 282, inside the panel's 290.
  fedtAccess = FileField(Panel2, "fedtAccess", top);
  RowLabel(Panel2, "MS Access Path:", top, fedtAccess);
  top += RowStep;
  edtDesc = RowField<QLineEdit>(Panel2, "edtDesc", top);
  RowLabel(Panel2, "Description:", top, edtDesc);
  top += RowStep;
  lboxCompactFiles = new QListWidget(Panel2);
  lboxCompactFiles->setObjectName("lboxCompactFiles");
  lboxCompactFiles->setGeometry(FieldLeft, top, FieldWidth, ListHeight);
  RowLabel(Panel2, "Files To Compact:", top, lboxCompactFiles);
  lblDragNote = new QLabel("Drag files from \nExplorer here -->", Panel2);
  lblDragNote->setObjectName("lblDragNote");
  // The drag note starts 24 px into the label column and 83 down (58 + 21 + 4). It is 96 wide, so
  // its right edge is at 128, like the labels'.
  lblDragNote->setGeometry(LabelLeft + 24, top + RowHeight + 4, LabelWidth - 24, 30);
  lblDragNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblDragNote->setAutoFillBackground(true);
  QPalette note = lblDragNote->palette();
  note.setColor(QPalette::Window, note.color(QPalette::ToolTipBase));
  note.setColor(QPalette::WindowText, note.color(QPalette::ToolTipText));
  lblDragNote->setPalette(note);
  // The check box sits under the drag note, 64 across and 119 down (58 + 21 + 40), with its right
  // edge again at 128.
  chkRepair = CheckBox(Panel2, "chkRepair", "Repair",
                       QRect(LabelLeft + 56, top + RowHeight + 40, 64, RowHeight));
  top += ListHeight + 6;
  fedtWrkgrp = FileField(Panel2, "fedtWrkgrp", top);
  RowLabel(Panel2, "Security File:", top, fedtWrkgrp);
  top += RowStep;
  medtLogin = HashEchoField(Panel2, "medtLogin", top, 145);
  RowLabel(Panel2, "Login:", top, medtLogin);
  top += RowStep;
  medtPwd = HashEchoField(Panel2, "medtPwd", top, 145);
  RowLabel(Panel2, "Password:", top, medtPwd);
  // The check box sits right of the 145-wide password field with a 16 px gap: 136 + 145 + 16 =
  // 297.
  chkEncrypt = CheckBox(Panel2, "chkEncrypt", "Encrypt",
                        QRect(FieldLeft + 145 + 16, top, 80, RowHeight));
  top += RowStep;
  fedtDB = FileField(Panel2, "fedtDB", top);
  RowLabel(Panel2, "Launch File:", top, fedtDB);
  top += RowStep;
  fedtBrenvollPath = FileField(Panel2, "fedtBrenvollPath", top);
  RowLabel(Panel2, "Brenvoll Path:", top, fedtBrenvollPath);

  // Listed in screen order. Each widget is chained after the one before it, which makes nine links
  // for ten widgets.
  QWidget* tabOrder[] = {fedtAccess, edtDesc,  lboxCompactFiles, chkRepair, fedtWrkgrp,
                         medtLogin,  medtPwd,  chkEncrypt,       fedtDB,    fedtBrenvollPath};
  for (size_t index = 1; index < std::size(tabOrder); ++index) {
    setTabOrder(tabOrder[index - 1], tabOrder[index]);
  }

  OpenDialog1.kind = FileDialogKind::Open;
  OpenDialog1.title = "Open";
  SaveDialog1.kind = FileDialogKind::Save;
  SaveDialog1.title = "Save As";
  SaveDialog1.confirmOverwrite = true;
  // Both dialogs get the same filter and default extension; only their kind, title and the
  // overwrite confirmation differ.
  for (FileDialogRequest* dialog : {&OpenDialog1, &SaveDialog1}) {
    dialog->filter = "Config Files (*.cfg)";
    dialog->defaultExt = "cfg";
  }

  DropFileTarget1 = new TDropFileTarget(this);
  DropFileTarget1->setObjectName("DropFileTarget1");
  // Copy, move and link drags are all accepted.
  DropFileTarget1->Dragtypes = dtCopy | dtMove | dtLink;

  // The menus are built before the size is fixed, because the menu bar's height hint is added to
  // the client height.
  BuildMenus();
  // The client area excludes the menu bar, as on the platform this layout was drawn for.
  setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
  CentreOnScreen(this);
}

// The constructor runs BuildControls before ConnectHandlers, so each of the fourteen actions that
// ConnectHandlers connects must be created here first. The separators get the object names N1 to
// N5.
void TForm1::BuildMenus() {
  QMenuBar* bar = menuBar();
  File1 = bar->addMenu("&File");
  File1->setObjectName("File1");
  NewConfigFile1 = MenuItem(File1, "NewConfigFile1", "&New Config File");
  OpenConfigFile1 = MenuItem(File1, "OpenConfigFile1", "&Open Config File");
  SaveConfigFIle1 = MenuItem(File1, "SaveConfigFIle1", "&Save Config FIle");
  SaveAs1 = MenuItem(File1, "SaveAs1", "Save &As");
  DeleteFile1 = MenuItem(File1, "DeleteFile1", "&Delete File");
  File1->addSeparator()->setObjectName("N1");
  CreateDesktopIcon1 = MenuItem(File1, "CreateDesktopIcon1", "Create Desktop &Icon");
  File1->addSeparator()->setObjectName("N2");
  Exit1 = MenuItem(File1, "Exit1", "E&xit");

  View1 = bar->addMenu("&View");
  View1->setObjectName("View1");
  Scheduling1 = MenuItem(View1, "Scheduling1", "S&cheduling");
  MenuBarSeparator(bar, "N3");

  Help1 = bar->addMenu("&Help");
  Help1->setObjectName("Help1");
  Contents1 = MenuItem(Help1, "Contents1", "&Contents");
  KeywordSearch1 = MenuItem(Help1, "KeywordSearch1", "Keyword &Search");
  Help1->addSeparator()->setObjectName("N4");
  BrenvollWebPage1 = MenuItem(Help1, "BrenvollWebPage1", "Brenvoll &Web Page");
  QuorridgeHomePage1 = MenuItem(Help1, "QuorridgeHomePage1", "Quorridge &Home Page");
  EmailFeedback1 = MenuItem(Help1, "EmailFeedback1", "&E-mail Feedback");
  Help1->addSeparator()->setObjectName("N5");
  About1 = MenuItem(Help1, "About1", "&About");
}
