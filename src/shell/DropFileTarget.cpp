/*
 * Makes a Qt widget a target for files dragged in from other programs, with effects given as
 * DROPEFFECT flags. RegisterTarget marks the control with a property that names its target and
 * installs this object as event filter on the control, and on the viewport too when the control is
 * a scroll area. eventFilter sends the drag events to DragEnter, DragOver, DragLeave and Drop,
 * which sample keys, position and effect and call the OnEnter, OnDragOver, OnLeave and OnDrop
 * handlers. A drag lasts from DragEnter to EndDrag, and near a scroll area's edge a timer scrolls
 * it. UnregisterTarget restores the acceptDrops settings saved at registration.
 */
#include "shell/DropFileTarget.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

#include "base/Exceptions.h"

namespace {
// Marks the control with the drop target that holds it, as the platform registry of
// drop targets would: one target per control.
constexpr const char* kHolder = "brenvollDropTarget";

// The target registered on control, or null when the property is unset; registering and
// unregistering compare it with this to see whether another target holds the control.
QObject* HolderOf(const QWidget* control) {
  return control->property(kHolder).value<QObject*>();
}

// Name for the error messages; a null control gives an empty name.
std::string NameOf(const QWidget* control) {
  return control ? control->objectName().toStdString() : std::string();
}

// The local files and folders of a drag, in the source's order; other URLs are left out.
// A path is the exact bytes the URL encodes: a name that is not valid UTF-8 stays
// percent-encoded in the URL, where toLocalFile would replace its bytes.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  // Null data or a drag without URLs gives an empty list, which DragEnter refuses.
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    // The fully encoded path keeps its percent escapes, which are ASCII, so toLatin1 loses nothing
    // and fromPercentEncoding gives the raw bytes: "/tmp/a%FF" becomes "/tmp/a" followed by the
    // byte 0xFF.
    std::string path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    // The size check keeps the root "/" whole; "/home/x/" becomes "/home/x".
    if (path.size() > 1 && path.back() == '/') path.pop_back();  // folders as plain paths
    files.push_back(std::move(path));
  }
  return files;
}

// Each held key or button sets its own flag: Ctrl with the left button gives ssCtrl | ssLeft.
TShiftState ShiftStateOf(const QDropEvent& event) {
  TShiftState shift = 0;
  Qt::KeyboardModifiers keys = event.modifiers();
  Qt::MouseButtons buttons = event.buttons();
  if (keys & Qt::ShiftModifier) shift |= ssShift;
  if (keys & Qt::AltModifier) shift |= ssAlt;
  if (keys & Qt::ControlModifier) shift |= ssCtrl;
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}
}  // namespace

TDropFileTarget::TDropFileTarget(QObject* owner) : QObject(owner) {
  // While UpdateAutoScroll keeps the timer running, AutoScroll takes one step every 100 ms.
  scrollTimer_.setInterval(100);
  connect(&scrollTimer_, &QTimer::timeout, this, &TDropFileTarget::AutoScroll);
}

TDropFileTarget::~TDropFileTarget() {
  try {
    // A destructor must not let the exception out.
    UnregisterTarget();
  } catch (const Exception&) {
    // The control was taken over meanwhile; nothing of ours is left on it.
  }
}

void TDropFileTarget::RegisterTarget(QWidget* control) {
  // Registering the same control again does nothing; a different control first releases the
  // current one.
  if (control && control == control_) return;
  if (control_) UnregisterTarget();
  // A null control or one held by another target throws, after the earlier registration has
  // already been dropped.
  if (!control || (HolderOf(control) && HolderOf(control) != this))
    throw Exception("Failed to Register " + NameOf(control));

  control_ = control;
  // Saved so UnregisterTarget can restore the control's own setting.
  controlAcceptedDrops_ = control->acceptDrops();
  control->setProperty(kHolder, QVariant::fromValue<QObject*>(this));
  control->setAcceptDrops(true);
  control->installEventFilter(this);
  // A scroll area receives drag events on its viewport, so the viewport is filtered too and its
  // setting saved separately.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
    viewport_ = area->viewport();
    viewportAcceptedDrops_ = viewport_->acceptDrops();
    viewport_->setAcceptDrops(true);
    viewport_->installEventFilter(this);
  }
}

void TDropFileTarget::UnregisterTarget() {
  // The drag state and timer end first, so they end even when the check below throws.
  EndDrag();
  // Guarded copies turn null if the widgets were destroyed; the fields are cleared before any
  // throw, so this target counts as unregistered either way.
  QPointer<QWidget> control = control_;
  QPointer<QWidget> viewport = viewport_;
  control_ = nullptr;
  viewport_ = nullptr;
  if (!control) return;  // the control is gone, and its registration with it
  if (viewport) {
    viewport->removeEventFilter(this);
    viewport->setAcceptDrops(viewportAcceptedDrops_);
  }
  control->removeEventFilter(this);
  // The filters are already removed; when another target holds the property, the property and the
  // control's acceptDrops are left to it.
  if (HolderOf(control) != this) throw Exception("Failed to Unregister " + NameOf(control));
  control->setProperty(kHolder, QVariant());
  control->setAcceptDrops(controlAcceptedDrops_);
}

bool TDropFileTarget::eventFilter(QObject* watched, QEvent* event) {
  // Events of other objects, or any after unregistering, go to the base class; handled drag events
  // return true so the widget's own drag handling never sees them.
  if (!control_ || (watched != control_ && watched != viewport_))
    return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter: DragEnter(static_cast<QDropEvent&>(*event)); return true;
    case QEvent::DragMove: DragOver(static_cast<QDropEvent&>(*event)); return true;
    case QEvent::DragLeave: DragLeave(); event->accept(); return true;
    case QEvent::Drop: Drop(static_cast<QDropEvent&>(*event)); return true;
    default: return QObject::eventFilter(watched, event);
  }
}

void TDropFileTarget::DragEnter(QDropEvent& event) {
  // A new enter ends any drag left unfinished.
  EndDrag();
  std::vector<std::string> files = LocalFiles(event.mimeData());
  // Only a drag with at least one local file starts a drag; for any other, DragOver and Drop later
  // report none.
  if (files.empty()) {
    Report(event, DROPEFFECT_NONE);
    return;
  }
  dragging_ = true;
  // The source's allowed actions, which Effect and Report mask against until EndDrag.
  sourceEffects_ = static_cast<int>(event.possibleActions());
  // With GetDataOnEnter the list is read once here and reused by Drop instead of reading the data
  // again.
  if (GetDataOnEnter) {
    enterFiles_ = std::move(files);
    enterFilesRead_ = true;
  }
  // The scroll band at each edge is one line of the control's font high.
  scrollMargin_ = control_->fontMetrics().height();
  auto [shift, point, effect] = Sample(event);
  if (OnEnter) OnEnter(*this, shift, point, effect);
  Report(event, effect);
}

void TDropFileTarget::DragOver(QDropEvent& event) {
  // A drag refused at enter stays refused.
  if (!dragging_) {
    Report(event, DROPEFFECT_NONE);
    return;
  }
  auto [shift, point, effect] = Sample(event);
  UpdateAutoScroll(point);
  // The scroll flag is added while the timer runs, so the handler and Report see it.
  if (scrollTimer_.isActive()) effect |= DROPEFFECT_SCROLL;
  if (OnDragOver) OnDragOver(*this, shift, point, effect);
  Report(event, effect);
}

void TDropFileTarget::DragLeave() {
  EndDrag();
  if (OnLeave) OnLeave(*this);
}

void TDropFileTarget::Drop(QDropEvent& event) {
  // Stopped first so nothing scrolls while the handler runs.
  scrollTimer_.stop();
  if (!dragging_) {
    Report(event, DROPEFFECT_NONE);
    return;
  }
  auto [shift, point, effect] = Sample(event);
  std::vector<std::string> files =
      enterFilesRead_ ? std::move(enterFiles_) : LocalFiles(event.mimeData());
  // Only copy or link is carried out; no files, or an effect with neither, refuses the drop.
  if (files.empty() || (effect & (DROPEFFECT_COPY | DROPEFFECT_LINK)) == 0) {
    Report(event, DROPEFFECT_NONE);
    EndDrag();
    return;
  }
  // The handler reads the dropped files from here.
  droppedFiles_ = std::move(files);
  // The list lives only while the handler runs, also when the handler raises.
  struct Forget {
    TDropFileTarget& target;
    // Runs when forget leaves scope after Report, or when the handler throws.
    ~Forget() {
      target.droppedFiles_.clear();
      target.EndDrag();
    }
  } forget{*this};
  if (OnDrop) OnDrop(*this, shift, point, effect);
  // Reported after the handler, with the effect as it then stands.
  Report(event, effect);
}

// Resets every piece of drag state; enter, leave, drop and unregistering all call it, and a second
// call changes nothing.
void TDropFileTarget::EndDrag() {
  scrollTimer_.stop();
  scrollBar_ = nullptr;
  dragging_ = false;
  sourceEffects_ = DROPEFFECT_NONE;
  enterFiles_.clear();
  enterFilesRead_ = false;
}

TDropFileTarget::DragSample TDropFileTarget::Sample(const QDropEvent& event) {
  TShiftState shift = ShiftStateOf(event);
  // The position is relative to the widget that received the event, the viewport for a scroll
  // area.
  QPoint point = event.position().toPoint();
  return {shift, point, Effect(shift, point)};
}

int TDropFileTarget::Effect(TShiftState shift, QPoint point) {
  // Without a handler the choice is ChooseDropEffect's; with one, the handler starts from every
  // reportable effect and the mask afterwards drops anything else it sets, so it can only narrow.
  if (!OnGetDropEffect) return ChooseDropEffect(sourceEffects_, Dragtypes, shift);
  int reportable = ReportableDropEffects(sourceEffects_, Dragtypes);
  int effect = reportable;
  OnGetDropEffect(*this, shift, point, effect);
  return effect & reportable;
}

void TDropFileTarget::Report(QDropEvent& event, int effect) const {
  // Only what the source allows and never a move: Qt would turn an action the source
  // does not allow into the source's proposal, which may be a move.
  int action = ReportableDropEffects(effect & sourceEffects_, Dragtypes);
  // Qt takes one action, so copy wins when offered: COPY | LINK is reported as COPY.
  if (action & DROPEFFECT_COPY) action = DROPEFFECT_COPY;
  // Ignoring tells the source that the drop is refused here.
  if (action == DROPEFFECT_NONE) {
    event.setDropAction(Qt::IgnoreAction);
    event.ignore();
    return;
  }
  event.setDropAction(static_cast<Qt::DropAction>(action));
  event.accept();
}

QWidget* TDropFileTarget::ClientArea() const {
  // The widget whose size bounds the scroll bands: the viewport of a scroll area, else the
  // control.
  return viewport_ ? viewport_.data() : control_.data();
}

// At most one bar is chosen, vertical before horizontal and start before end, and only a bar with
// a range; with a client height of 200 and a margin of 16, y 190 scrolls down and y 10 scrolls up.
void TDropFileTarget::UpdateAutoScroll(QPoint point) {
  auto* area = qobject_cast<QAbstractScrollArea*>(control_.data());
  scrollBar_ = nullptr;
  scrollStep_ = 0;
  if (area) {
    QSize client = ClientArea()->size();
    QScrollBar* vertical = area->verticalScrollBar();
    QScrollBar* horizontal = area->horizontalScrollBar();
    auto scrolls = [](QScrollBar* bar) { return bar && bar->maximum() > bar->minimum(); };
    if (scrolls(vertical) && point.y() < scrollMargin_) scrollBar_ = vertical, scrollStep_ = -1;
    else if (scrolls(vertical) && point.y() >= client.height() - scrollMargin_)
      scrollBar_ = vertical, scrollStep_ = 1;
    else if (scrolls(horizontal) && point.x() < scrollMargin_)
      scrollBar_ = horizontal, scrollStep_ = -1;
    else if (scrolls(horizontal) && point.x() >= client.width() - scrollMargin_)
      scrollBar_ = horizontal, scrollStep_ = 1;
  }
  // Outside every band the timer stops; it is started only when idle, so moves within a band do
  // not restart its interval.
  if (!scrollBar_) scrollTimer_.stop();
  else if (!scrollTimer_.isActive()) scrollTimer_.start();
}

void TDropFileTarget::AutoScroll() {
  // One single step per tick, in the direction UpdateAutoScroll chose.
  if (!scrollBar_) return;
  scrollBar_->triggerAction(scrollStep_ < 0 ? QAbstractSlider::SliderSingleStepSub
                                            : QAbstractSlider::SliderSingleStepAdd);
}
