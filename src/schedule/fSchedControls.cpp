// The scheduler window's controls, menus and layout.
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "grid/MFStringGrid.h"
#include "schedule/Timer.h"
#include "schedule/fSched.h"
#include "shell/DropFileTarget.h"
#include "shell/WindowParts.h"

namespace {

// This is the client area size in pixels; the menu bar's height is added on top of ClientHeight
// when the window is resized.
constexpr int ClientWidth = 537;
constexpr int ClientHeight = 358;
constexpr int GridHeight = 191;
// BuildControls reads one width per column by index 0 to 3, so the array must keep four entries as
// long as the grid has four columns.
constexpr int ColumnWidths[] = {32, 220, 279, 3};
constexpr int RowHeight = 19;

// This shadows the shared helper, called as ::ToolbarButton, and gives every toolbar button a
// fixed size of 65 by 57 pixels. QIcon::fromTheme uses the desktop theme's icon when there is one
// and the style's standard pixmap otherwise.
QToolButton* ToolbarButton(QWidget* parent, const char* name, const char* caption,
                           const char* hint, const char* themeIcon, QStyle::StandardPixmap fallback) {
  QToolButton* button = ::ToolbarButton(
      parent, name, caption, hint,
      QIcon::fromTheme(themeIcon, parent->style()->standardIcon(fallback)));
  button->setFixedSize(65, 57);
  return button;
}

// The object name is set so each label keeps the window's control name.
QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  return label;
}

// The width is fixed, so the edit does not stretch with its panel.
QLineEdit* NamedEdit(QWidget* parent, const char* name, const char* text, int width) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setFixedWidth(width);
  return edit;
}

// Controls one above the other, at the top of a panel of their own.
QWidget* StackedPanel(QWidget* parent, const char* name, std::initializer_list<QWidget*> controls) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  auto* column = new QVBoxLayout(panel);
  // There is no bottom margin, and the stretch added after the controls holds them at the top when
  // the panel is taller.
  column->setContentsMargins(4, 4, 4, 0);
  column->setSpacing(1);
  for (QWidget* control : controls) column->addWidget(control);
  column->addStretch();
  return panel;
}

}  // namespace

void TfrmSched::BuildControls() {
  setObjectName("frmSched");
  setWindowTitle("Brenvoll Scheduler");
  // Min, max and close buttons plus the size grip make the dialog resizable like an ordinary
  // window.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setFont(QFont("Arial", 8));

  auto* menuBar = new QMenuBar(this);
  QMenu* file = menuBar->addMenu("&File");
  file->setObjectName("File1");
  SaveChanges1 = MenuItem(file, "SaveChanges1", "&Save Changes");
  file->addSeparator()->setObjectName("N1");
  AddRow1 = MenuItem(file, "AddRow1", "&Add Row");
  DeleteRow1 = MenuItem(file, "DeleteRow1", "&Delete Row");
  file->addSeparator()->setObjectName("N2");
  Close1 = MenuItem(file, "Close1", "&Close");
  MenuBarSeparator(menuBar, "N3");
  QMenu* help = menuBar->addMenu("&Help");
  help->setObjectName("Help1");
  Sheduler1 = MenuItem(help, "Sheduler1", "&Sheduler");

  auto* toolbar = new QWidget(this);
  toolbar->setObjectName("Panel1");
  auto* toolbarRow = new QHBoxLayout(toolbar);
  toolbarRow->setContentsMargins(2, 0, 2, 0);
  toolbarRow->setSpacing(0);
  BitBtn3 = ToolbarButton(toolbar, "BitBtn3", "Save", "Save scheduler configuration",
                          "document-save", QStyle::SP_DialogSaveButton);
  BitBtn4 = ToolbarButton(toolbar, "BitBtn4", "insert", "Insert a scheduler record",
                          "list-add", QStyle::SP_FileDialogNewFolder);
  BitBtn5 = ToolbarButton(toolbar, "BitBtn5", "Delete", "Delete selected scheduler record",
                          "list-remove", QStyle::SP_TrashIcon);
  BitBtn7 = ToolbarButton(toolbar, "BitBtn7", "Compact",
                          "Compact database in selected scheduler configuration file",
                          "system-run", QStyle::SP_MediaPlay);
  btnHelp = ToolbarButton(toolbar, "btnHelp", "Help", "Help", "help-contents",
                          QStyle::SP_DialogHelpButton);
  for (QToolButton* button : {BitBtn3, BitBtn4, BitBtn5, BitBtn7, btnHelp}) {
    toolbarRow->addWidget(button);
  }
  toolbarRow->addStretch();

  MFStringGrid1 = new TMFStringGrid(this);
  MFStringGrid1->setObjectName("MFStringGrid1");
  MFStringGrid1->SetColCount(4);
  MFStringGrid1->SetFixedCols(1);
  // Column 0 and row 0 are fixed: row 0 holds the captions FormShow writes, and data rows start at
  // FixedRows().
  MFStringGrid1->SetFixedRows(1);
  for (int col = 0; col < 4; ++col) MFStringGrid1->SetColWidth(col, ColumnWidths[col]);
  MFStringGrid1->SetDefaultRowHeight(RowHeight);
  MFStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MFStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MFStringGrid1->SetNewRowOnKeyDown(kdNever);
  MFStringGrid1->SetAbout("TMFStringGrid v0.02");
  // The grid's height is fixed; extra window height goes to the stretch below the bottom panels.
  MFStringGrid1->setFixedHeight(GridHeight);

  rgSched = new QGroupBox("Schedule", this);
  rgSched->setObjectName("rgSched");
  // A QButtonGroup is exclusive by default, so once button 0 is checked exactly one kind is
  // checked at any time.
  rgSchedItems = new QButtonGroup(rgSched);
  auto* items = new QVBoxLayout(rgSched);
  items->setContentsMargins(6, 0, 6, 0);
  items->setSpacing(0);
  const char* const captions[] = {"As &Needed", "&Daily", "&Weekly", "&Monthly"};
  for (int index = 0; index < 4; ++index) {
    auto* item = new QRadioButton(captions[index], rgSched);
    // The ids 0 to 3 match KindItem in fSched.cpp, so checkedId indexes kindLooks directly.
    rgSchedItems->addButton(item, index);
    items->addWidget(item);
  }
  // As Needed starts checked, which matches the Every panel starting hidden.
  rgSchedItems->button(0)->setChecked(true);

  Label1 = NamedLabel(this, "Label1", "Every");
  // The Every count starts at 1 until a row's code or the user changes it.
  Edit1 = NamedEdit(this, "Edit1", "1", 33);
  Label2 = NamedLabel(this, "Label2", "Days");
  QWidget* everyPanel = StackedPanel(this, "Panel2", {Label1, Edit1, Label2});
  // Its controls come and go; the panel keeps its place.
  everyPanel->setFixedWidth(80);
  // These stay hidden until ShowKind shows them for a kind other than As Needed.
  Label1->hide();
  Edit1->hide();
  Label2->hide();

  Label3 = NamedLabel(this, "Label3", "Timer Interval (minutes)");
  // These defaults show only until FormCreate's ReadTimerSettings writes the stored settings into
  // both fields.
  edtInterval = NamedEdit(this, "edtInterval", "60", 60);
  Label4 = NamedLabel(this, "Label4", "Start Time (24 hr format)");
  edtStart = NamedEdit(this, "edtStart", "01", 60);
  QWidget* timerPanel = StackedPanel(this, "Panel3", {Label3, edtInterval, Label4, edtStart});

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(rgSched);
  bottom->addWidget(everyPanel);
  bottom->addWidget(timerPanel);
  bottom->addStretch();

  auto* window = new QVBoxLayout(this);
  window->setContentsMargins(0, 0, 0, 0);
  window->setMenuBar(menuBar);
  window->addWidget(toolbar);
  window->addWidget(MFStringGrid1);
  window->addLayout(bottom);
  window->addStretch();

  // FormCreate sets the timer's interval, and CheckTimer enables it only when some row has a code.
  Timer1 = new TTimer(this);
  Timer1->setObjectName("Timer1");
  DropFileTarget1 = new TDropFileTarget(this);
  DropFileTarget1->setObjectName("DropFileTarget1");
  // Copy, move and link drags are all accepted, so any of them drops config file paths into the
  // grid.
  DropFileTarget1->Dragtypes = dtCopy | dtMove | dtLink;

  // The client area excludes the menu bar, as on the platform this layout was drawn for.
  resize(ClientWidth, ClientHeight + menuBar->sizeHint().height());
}
