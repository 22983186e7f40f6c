// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "platform/qt/fonts.h"
#include "platform/qt/keys.h"
#include "platform/qt/window_colours.h"
#include "text/codepage.h"

namespace tabulon::qt {

namespace {

// Of a drop, only the first local file counts; other URLs are ignored. The path keeps its own bytes: a
// name that is not UTF-8 stays percent-encoded in the URL, where a QString would lose it.
std::optional<std::string> FirstLocalFile(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return std::nullopt;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile() || url.toLocalFile().isEmpty()) continue;
    if (!url.host().isEmpty()) return QFile::encodeName(url.toLocalFile()).toStdString();
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  }
  return std::nullopt;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// MainFrame

MainFrame::MainFrame(WindowProcedure& procedure) : procedure_(procedure) {
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  dump_ = new DumpWidget(*this);
  dump_->setParent(central);
  dump_->setObjectName(QStringLiteral("dump"));
  dump_->setAccessibleName(QStringLiteral("Dump"));
  dump_->setAccessibleDescription(QStringLiteral("Offsets, bytes and characters of the file"));
  scrollBar_ = new QScrollBar(Qt::Vertical, central);
  scrollBar_->setObjectName(QStringLiteral("scrollBar"));
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  // Its context menu sets the thumb without telling the program; the program places the thumb itself.
  scrollBar_->setContextMenuPolicy(Qt::NoContextMenu);
  scrollBar_->setRange(0, 0);
  scrollBar_->setPageStep(1);
  scrollBar_->setSingleStep(1);
  scrollBar_->setFixedWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  layout->addWidget(dump_, 1);
  layout->addWidget(scrollBar_);
  setCentralWidget(central);
  connect(scrollBar_, &QScrollBar::actionTriggered, this, &MainFrame::OnScrollAction);
  connect(scrollBar_, &QScrollBar::sliderReleased, this, &MainFrame::OnScrollReleased);
  // The wheel over the scroll bar scrolls by lines, as over the dump.
  scrollBar_->installEventFilter(this);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAcceptDrops(true);

  keyRouter_ = std::make_unique<KeyRouter>(*this);
  InstallKeyRouter();
}

void MainFrame::InstallKeyRouter() {
  qApp->removeEventFilter(keyRouter_.get());
  qApp->installEventFilter(keyRouter_.get());
}

MainFrame::~MainFrame() {
  qApp->removeEventFilter(keyRouter_.get());
  if (help_) delete help_.data();
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollBar_ && event->type() == QEvent::Wheel) {
    QCoreApplication::sendEvent(dump_, event);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainFrame::BuildMenu(const std::vector<resources::MenuPopup>& menu) {
  QMenuBar* bar = menuBar();
  bar->clear();
  actions_.clear();
  for (const auto& popup : menu) {
    QMenu* qmenu = bar->addMenu(QString::fromStdString(popup.text));
    connect(qmenu, &QMenu::aboutToShow, this, [this] {
      QWidget* focused = QApplication::focusWidget();
      if (focused && focused->window() == this && focused != menuBar()) focusBeforeMenu_ = focused;
    });
    AddMenuItems(qmenu, popup.items);
  }
}

void MainFrame::AddMenuItems(QMenu* qmenu, const std::vector<resources::MenuItem>& items) {
  // Checked once the menu is gone, when Qt has decided whether another popup follows.
  connect(qmenu, &QMenu::aboutToHide, this, [this] {
    QMetaObject::invokeMethod(
        this, [this] { LeaveMenuBar(); }, Qt::QueuedConnection);
  });
  // A separator with nothing shown above it (an empty list of recent files) is not shown either.
  qmenu->setSeparatorsCollapsible(true);
  for (const auto& item : items) {
    if (item.separator) {
      qmenu->addSeparator();
      continue;
    }
    if (!item.submenu.empty()) {
      AddMenuItems(qmenu->addMenu(QString::fromStdString(item.text)), item.submenu);
      continue;
    }
    // The key text after a tab shows in the shortcut column; the keys themselves are the
    // accelerator tables' business, so no shortcut is installed.
    QString text = QString::fromStdString(item.text);
    if (!item.keyText.empty()) text += QLatin1Char('\t') + QString::fromStdString(item.keyText);
    QAction* action = qmenu->addAction(text);
    // An item of a list waits hidden for the text the program gives it.
    action->setVisible(!item.text.empty());
    const Command command = item.command;
    actions_[command] = action;
    connect(action, &QAction::triggered, this, [this, action, command] {
      // Qt toggles a checkable item by itself; the check marks are the program's to set.
      if (action->isCheckable()) action->setChecked(checked_[command]);
      if (alive()) procedure_.OnCommand(command);
    });
  }
}

void MainFrame::LeaveMenuBar() {
  // Escape in a menu leaves Qt's menu bar holding the keyboard with no highlight to show it, so every
  // key after it would vanish; the keys go back where they were before the menu opened.
  if (!alive() || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
  if (!menuBar()->hasFocus()) return;
  QWidget* target = focusBeforeMenu_ ? focusBeforeMenu_.data() : dump_;
  target->setFocus(Qt::OtherFocusReason);
  if (menuBar()->hasFocus()) dump_->setFocus(Qt::OtherFocusReason);
}

QAction* MainFrame::ActionFor(Command command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void MainFrame::CheckItem(Command command, bool checked) {
  checked_[command] = checked;
  if (QAction* action = ActionFor(command)) {
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

void MainFrame::EnableItem(Command command, bool enabled) {
  if (QAction* action = ActionFor(command)) action->setEnabled(enabled);
}

void MainFrame::SetItemText(Command command, const std::string& text) {
  if (QAction* action = ActionFor(command)) {
    action->setText(DisplayText(text));
    action->setVisible(!text.empty());
  }
}

void MainFrame::AddField(int id, Rect place, FontKind font, const std::string& name) {
  auto* field = new QLineEdit(dump_);
  field->setObjectName(QStringLiteral("field%1").arg(id));
  field->setProperty("controlId", id);
  field->setFont(ScreenFace::Of(font).WidgetFont(devicePixelRatioF()));
  field->setFrame(true);
  field->setAccessibleName(QString::fromStdString(name));
  // A file dropped on a field opens as one dropped anywhere on the window.
  field->setAcceptDrops(false);
  // Reached by a click or by the program's own Tab command, never by Qt's focus chain.
  field->setFocusPolicy(Qt::ClickFocus);
  field->setGeometry(place.x, place.y, place.width, place.height);
  field->show();
  if (QLineEdit* old = Field(id)) delete old;
  fields_[id] = field;
}

QLineEdit* MainFrame::Field(int id) const {
  auto it = fields_.find(id);
  return it == fields_.end() ? nullptr : it->second;
}

void MainFrame::SetScrollRange(int minimum, int maximum) {
  QSignalBlocker block(scrollBar_);
  scrollBar_->setRange(minimum, maximum);
  scrollPosition_ = scrollBar_->value();
}

void MainFrame::SetScrollPosition(int position) {
  QSignalBlocker block(scrollBar_);
  scrollBar_->setValue(position);
  scrollPosition_ = scrollBar_->value();
}

void MainFrame::KeepThumb() {
  QSignalBlocker block(scrollBar_);
  scrollBar_->setSliderPosition(scrollPosition_);
  scrollBar_->setValue(scrollPosition_);
}

void MainFrame::OnScrollAction(int action) {
  if (!alive()) return;
  int code = -1;
  int thumb = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      code = kScrollLineUp;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      code = kScrollLineDown;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = kScrollPageUp;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = kScrollPageDown;
      break;
    case QAbstractSlider::SliderMove:
      code = kScrollThumbTrack;
      thumb = scrollBar_->sliderPosition();
      break;
    default:
      break;
  }
  if (code < 0) {
    KeepThumb();
    return;
  }
  procedure_.OnVScroll(code, thumb);
  // The thumb stands where the program put it, not where Qt's own step would.
  KeepThumb();
}

void MainFrame::OnScrollReleased() {
  if (!alive()) return;
  procedure_.OnVScroll(kScrollThumbPosition, scrollBar_->sliderPosition());
  if (alive()) procedure_.OnVScroll(kScrollEnd, 0);
  KeepThumb();
}

Focus MainFrame::CurrentFocus() const {
  QWidget* active = QApplication::activeWindow();
  if (active && active != this) return Focus{Focus::Other, 0};
  QWidget* focused = focusWidget();
  if (!focused || focused == dump_ || focused == this) return Focus{Focus::Dump, 0};
  QVariant id = focused->property("controlId");
  if (id.isValid() && Field(id.toInt()) == focused) return Focus{Focus::Field, id.toInt()};
  return Focus{Focus::Other, 0};
}

void MainFrame::GiveFocus(Focus focus) {
  if (focus.kind == Focus::Dump) {
    dump_->setFocus(Qt::OtherFocusReason);
  } else if (focus.kind == Focus::Field) {
    // The value is selected, so that what the user types after Tab replaces it.
    if (QLineEdit* field = Field(focus.fieldId)) {
      field->setFocus(Qt::OtherFocusReason);
      field->selectAll();
    }
  }
}

void MainFrame::ShowHelp(const QString& text) {
  if (!help_) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QStringLiteral("Tabulon Help"));
    window->setObjectName(QStringLiteral("help"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    helpText_ = new QTextBrowser(window);
    helpText_->setReadOnly(true);
    helpText_->setOpenLinks(false);
    layout->addWidget(helpText_);
    // Escape closes the help, as it closes a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(close, &QShortcut::activated, window, &QWidget::close);
    window->resize(640, 520);
    help_ = window;
  }
  helpText_->setPlainText(text);
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void MainFrame::CloseHelp() {
  if (help_) help_->close();
}

bool MainFrame::DialogOpen() const {
  // Every dialog and message box of the program is modal, the close question among them; a progress
  // box that holds the window counts as one.
  return closing_ || holds_ > 0 || QApplication::activeModalWidget() != nullptr;
}

void MainFrame::Hold(bool held) {
  holds_ += held ? 1 : -1;
  if (holds_ == 0 && closeHeld_)
    QMetaObject::invokeMethod(
        this, [this] { RunHeldClose(); }, Qt::QueuedConnection);
}

void MainFrame::RunHeldClose() {
  if (!alive() || !closeHeld_ || holds_ > 0) return;
  // The command may still say how it ended (the checksum's box): the close follows that answer.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(50, this, [this] { RunHeldClose(); });
    return;
  }
  closeHeld_ = false;
  RunClose();
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (!alive()) {
    event->accept();
    return;
  }
  // The window never closes through Qt's own close: while Qt is closing a window it accepts every
  // further close request unasked, which would take the window away behind the close question. The
  // program's close runs once this request is over; one that comes while a dialog is open is ignored.
  event->ignore();
  if (holds_ > 0) closeHeld_ = true;
  if (DialogOpen()) return;
  QMetaObject::invokeMethod(
      this, [this] { RunClose(); }, Qt::QueuedConnection);
}

void MainFrame::RunClose() {
  // A close request (the close box, the session, a second Exit) while a dialog or the close question is
  // open is ignored: the open question decides. One while long work runs waits for its end.
  if (alive() && holds_ > 0) closeHeld_ = true;
  if (!alive() || DialogOpen()) return;
  closing_ = true;
  bool proceed = procedure_.OnClose();
  closing_ = false;
  if (!proceed || !alive()) return;
  destroyed_ = true;
  hide();
  CloseHelp();
  procedure_.OnDestroy();
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (alive() && FirstLocalFile(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void MainFrame::dragMoveEvent(QDragMoveEvent* event) {
  if (alive() && FirstLocalFile(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void MainFrame::dropEvent(QDropEvent* event) {
  std::optional<std::string> file = FirstLocalFile(event->mimeData());
  if (!alive() || !file || DialogOpen()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  std::string path = *file;
  // The drag ends first; the save question and the load run once the drop has returned.
  QMetaObject::invokeMethod(
      this,
      [this, path] {
        if (alive() && !DialogOpen()) procedure_.OnDropFile(path);
      },
      Qt::QueuedConnection);
}

void MainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !alive()) return;
  if (isMinimized()) {
    wasMinimized_ = true;
    procedure_.OnSize(kSizeMinimized);
  } else if (wasMinimized_) {
    wasMinimized_ = false;
    procedure_.OnSize(isMaximized() ? kSizeMaximized : kSizeRestored);
  }
}

}  // namespace tabulon::qt
