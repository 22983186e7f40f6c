// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/devices.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "platform/qt/fonts.h"
#include "platform/qt/main_frame.h"
#include "shell/settings.h"
#include "text/codepage.h"

namespace tabulon::qt {

// ------------------------------------------------------------------------------------------------
// Printer

QtPrinterDevice::QtPrinterDevice(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {
  // The device's font: a monospace face, so that dump lines keep their columns on paper.
  font_ = QFont(QStringLiteral("DejaVu Sans Mono"));
  font_.setStyleHint(QFont::TypeWriter);
  font_.setPointSize(10);
}

QtPrinterDevice::~QtPrinterDevice() {
  if (painter_.isActive()) painter_.end();
}

TextMetrics QtPrinterDevice::Metrics() const {
  return MetricsOf(font_, printer_.get());
}

Size QtPrinterDevice::PageSize() const {
  return Size{printer_->width(), printer_->height()};
}

Size QtPrinterDevice::PixelsPerInch() const {
  return Size{printer_->logicalDpiX(), printer_->logicalDpiY()};
}

void QtPrinterDevice::StartDocument(const std::string& name) {
  printer_->setDocName(QString::fromStdString(name));
  pages_ = 0;
}

void QtPrinterDevice::StartPage() {
  // Beginning the painter opens the first page; each later page is a new one.
  if (!painter_.isActive()) {
    painter_.begin(printer_.get());
    painter_.setFont(QFont(font_, printer_.get()));
  } else if (pages_ > 0) {
    printer_->newPage();
  }
  ++pages_;
}

void QtPrinterDevice::Text(int x, int y, std::string_view bytes) {
  if (!painter_.isActive()) return;
  QFontMetrics fm(painter_.font(), printer_.get());
  painter_.drawText(QPoint(x, y + fm.ascent()), QString::fromStdString(text::Cp1252ToUtf8(bytes)));
}

void QtPrinterDevice::EndDocument() {
  if (painter_.isActive()) painter_.end();
}

bool QtPrinterDevice::AbortDocument() {
  // Qt's own print engine for CUPS hands its job over when the painter ends and offers no abort: there
  // the job ends with the pages drawn so far.
  const bool aborted = printer_->abort();
  if (painter_.isActive()) painter_.end();
  // A file standing in for the printer: what was drawn of it goes.
  if (const QString file = printer_->outputFileName(); !file.isEmpty())
    return QFile::remove(file) || !QFile::exists(file);
  return aborted;
}

// ------------------------------------------------------------------------------------------------
// Ports

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of a key in the [Ports] section, read as the settings are read at the start.
std::optional<std::string> MappedPort(const std::string& name, const std::string& settingsPath) {
  return SettingsValue(settingsPath, "Ports", name);
}

class FilePortDevice : public PortDevice {
 public:
  FilePortDevice(int fd, std::optional<termios> saved) : fd_(fd), saved_(saved) {}
  ~FilePortDevice() override {
    // The line is left as it was found for whoever uses it next.
    if (saved_) ::tcsetattr(fd_, TCSANOW, &*saved_);
    ::close(fd_);
  }

  std::optional<std::size_t> Write(const std::uint8_t* data, std::size_t count) override {
    for (;;) {
      ssize_t n = ::write(fd_, data, count);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      return std::nullopt;
    }
  }

  void WaitWritable(int milliseconds) override {
    pollfd p{fd_, POLLOUT, 0};
    // Some drivers report a busy device as writable: then the rest of the time is slept, so that the
    // retry that follows does not spin.
    if (::poll(&p, 1, milliseconds) > 0) ::poll(nullptr, 0, milliseconds);
  }

 private:
  int fd_;
  std::optional<termios> saved_;
};

}  // namespace

std::optional<std::string> PortDevicePath(const std::string& requested, const std::string& settingsPath) {
  std::string name = Upper(requested);
  static const char* const kNames[] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};
  static const char* const kDevices[] = {"/dev/lp0",   "/dev/lp1",   "/dev/lp2",  "/dev/ttyS0",
                                         "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (name != kNames[i]) continue;
    if (auto mapped = MappedPort(name, settingsPath); mapped && !mapped->empty()) return mapped;
    return std::string(kDevices[i]);
  }
  return std::nullopt;
}

std::unique_ptr<PortDevice> OpenPortDevice(const std::string& path) {
  // Only an absolute path: a relative one would depend on where the program was started.
  if (path.empty() || path[0] != '/') return nullptr;
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // The line keeps the speed, parity and framing it was set up with; only the output processing (a
  // newline sent as CR LF, for one) is turned off so that the bytes go out as they are.
  termios tio{};
  std::optional<termios> saved;
  if (::isatty(fd) && ::tcgetattr(fd, &tio) == 0 && (tio.c_oflag & OPOST)) {
    saved = tio;
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return std::make_unique<FilePortDevice>(fd, saved);
}

// ------------------------------------------------------------------------------------------------
// Progress box

namespace {

// The bar counts in these steps, whatever the total: QProgressBar takes an int.
constexpr int kBarSteps = 1000;

// While a box holds the main window, the user's input to the window and to the tool windows it owns
// is dropped before anything sees it (the program's key filter included); paints, moves and the close
// request still come.
class InputHold : public QObject {
 public:
  explicit InputHold(MainFrame* frame) : frame_(frame) {
    // The newest filter sees the events first.
    qApp->installEventFilter(this);
    frame_->Hold(true);
  }
  ~InputHold() override {
    qApp->removeEventFilter(this);
    if (frame_) frame_->Hold(false);
  }
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Drop:
      case QEvent::DragEnter:
      case QEvent::DragMove:
        break;
      default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !frame_) return false;
    // A menu that is open belongs to the frame's menu bar.
    const QWidget* top = widget->window();
    while (top && top != frame_ && top->parentWidget() && !qobject_cast<const QDialog*>(top))
      top = top->parentWidget()->window();
    return top == frame_;
  }

 private:
  QPointer<MainFrame> frame_;
};

// Escape and the close box press the box's button; the box itself stays until the work has stopped.
class BoxDialog : public QDialog {
 public:
  BoxDialog(QWidget* owner, std::function<void()> pressed) : QDialog(owner), pressed_(std::move(pressed)) {}
  void reject() override { pressed_(); }

 private:
  std::function<void()> pressed_;
};

class QtProgressBox : public ProgressBox {
 public:
  QtProgressBox(MainFrame* owner, const std::string& caption, const std::string& text, bool holdsWindow,
                ProgressButton button) {
    const bool cancels = button == ProgressButton::Cancel;
    auto stopped = stopped_;
    auto press = [this, stopped, cancels] {
      *stopped = true;
      // Said at once, before the work next looks: the user sees the Cancel taken.
      if (cancels) SetCancelling();
    };
    dialog_ = new BoxDialog(owner, press);
    dialog_->setObjectName(QStringLiteral("progressBox"));
    dialog_->setWindowTitle(QString::fromStdString(caption));
    dialog_->setModal(false);
    auto* layout = new QVBoxLayout(dialog_);
    label_ = new QLabel(dialog_);
    label_->setObjectName(QStringLiteral("progressText"));
    layout->addWidget(label_);
    bar_ = new QProgressBar(dialog_);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, kBarSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    // Wide enough that the bar moves in fine steps and the count does not make the box grow.
    bar_->setMinimumWidth(320);
    layout->addWidget(bar_);
    button_ =
        new QPushButton(button == ProgressButton::Cancel ? QStringLiteral("Cancel") : QStringLiteral("Stop"), dialog_);
    button_->setObjectName(QStringLiteral("progressButton"));
    layout->addWidget(button_, 0, Qt::AlignHCenter);
    QObject::connect(button_, &QPushButton::clicked, dialog_, press);
    SetText(text);
    if (holdsWindow && owner) hold_ = std::make_unique<InputHold>(owner);
    dialog_->show();
  }
  ~QtProgressBox() override {
    hold_.reset();
    delete dialog_.data();
  }
  QtProgressBox(const QtProgressBox&) = delete;
  QtProgressBox& operator=(const QtProgressBox&) = delete;

  void SetText(const std::string& text) override {
    if (dialog_ && !cancelling_) label_->setText(QString::fromStdString(text::Cp1252ToUtf8(text)));
  }
  void SetBar(std::uint64_t done, std::uint64_t total) override {
    if (!dialog_) return;
    if (total == 0) {
      bar_->setRange(0, 0);  // moving, without a measure
      return;
    }
    bar_->setRange(0, kBarSteps);
    const std::uint64_t part = std::min(done, total);
    // In 128-bit arithmetic: the product of two 64-bit counts does not fit 64 bits.
    bar_->setValue(static_cast<int>(static_cast<unsigned __int128>(part) * kBarSteps / total));
  }
  void SetCancelling() override {
    if (!dialog_ || cancelling_) return;
    cancelling_ = true;
    label_->setText(QStringLiteral("Cancelling..."));
    button_->setEnabled(false);
  }
  bool Stopped() const override { return *stopped_ || !dialog_; }

 private:
  QPointer<QDialog> dialog_;
  QLabel* label_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* button_ = nullptr;
  bool cancelling_ = false;
  std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);
  std::unique_ptr<InputHold> hold_;
};

}  // namespace

std::unique_ptr<ProgressBox> ShowProgressBox(MainFrame* owner, const std::string& caption, const std::string& text,
                                             bool holdsWindow, ProgressButton button) {
  return std::make_unique<QtProgressBox>(owner, caption, text, holdsWindow, button);
}

}  // namespace tabulon::qt
