// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/qt_host.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSessionManager>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "platform/qt/devices.h"
#include "platform/qt/dialog_renderer.h"
#include "platform/qt/fonts.h"
#include "platform/qt/key_backlog.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/tool_windows.h"
#include "resources/menu.h"
#include "shell/command_line.h"
#include "text/codepage.h"

namespace tabulon::qt {

namespace {

// Every file is offered: many files here have no extension, which "*.*" would hide.
const QString kAllFiles = QStringLiteral("All files (*)");

std::string PathBytes(const QString& path) {
  return QFile::encodeName(path).toStdString();
}
QString PathText(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The entries of a folder (given by its bytes) whose names read as the text.
std::vector<std::string> EntriesNamed(const std::string& folder, const QString& name) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return found;
  while (const dirent* entry = ::readdir(dir))
    if (PathText(entry->d_name) == name) found.emplace_back(entry->d_name);
  ::closedir(dir);
  return found;
}

// The bytes of a path that a file dialog gives back. A name whose bytes are not UTF-8 reaches a QString
// with U+FFFD in their place, which QFile::encodeName cannot turn back into those bytes. Each such name
// is looked up among the entries of its folder; a name not there yet (a new file) that reads as the
// proposed name is the proposed name's bytes.
std::string PathBytesOf(const QString& path, const std::string& proposedName) {
  if (!path.contains(QChar::ReplacementCharacter)) return PathBytes(path);
  const QStringList parts = path.split(QLatin1Char('/'));
  std::string bytes;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const std::string folder = bytes;
    if (i > 0) bytes += '/';
    const QString& part = parts[i];
    if (!part.contains(QChar::ReplacementCharacter)) {
      bytes += PathBytes(part);
      continue;
    }
    std::vector<std::string> entries = EntriesNamed(folder, part);
    if (entries.size() == 1)
      bytes += entries.front();
    else if (entries.empty() && i + 1 == parts.size() && !proposedName.empty() && PathText(proposedName) == part)
      bytes += proposedName;
    else  // two entries read alike: neither can be told from the text
      bytes += PathBytes(part);
  }
  return bytes;
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CurrentFolder() {
  char* folder = ::getcwd(nullptr, 0);
  std::string bytes = folder ? folder : "";
  std::free(folder);
  return bytes;
}

QString CleanPath(const QString& chosen) {
  return QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
}

// A file dialog that knows names whose bytes are not UTF-8. Qt's own checks look for the text, with
// U+FFFD in place of those bytes, and find no such file: Open would refuse the file, and Save would
// replace it without asking.
class FileDialog : public QFileDialog {
 public:
  // `proposed`: the full path proposed, or empty.
  FileDialog(QWidget* parent, const QString& caption, std::string proposed = {})
      : QFileDialog(parent, caption), proposed_(std::move(proposed)), proposedName_(NameOf(proposed_)) {}

  // The bytes of the path chosen: the proposed path's own when the dialog gives back its text unchanged.
  std::string ChosenBytes(const QString& chosen) const {
    const QString path = CleanPath(chosen);
    if (!proposed_.empty() && CleanPath(PathText(proposed_)) == path) return proposed_;
    return PathBytesOf(path, proposedName_);
  }

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty() || files.front().isEmpty() || QFileInfo::exists(files.front())) return QFileDialog::accept();
    const std::string bytes = ChosenBytes(files.front());
    struct stat info {};
    if (::stat(bytes.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return QFileDialog::accept();
    if (acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite)) {
      const QString question = QFileDialog::tr("%1 already exists.\nDo you want to replace it?");
      if (QMessageBox::warning(this, windowTitle(), question.arg(DisplayText(NameOf(bytes))),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    }
    QDialog::accept();
  }

 private:
  std::string proposed_;
  std::string proposedName_;
};

std::optional<FileChoice> ChoiceOf(const FileDialog& dialog) {
  QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
  std::string bytes = dialog.ChosenBytes(files.front());
  return FileChoice{bytes, NameOf(bytes)};
}

}  // namespace

QtHost::QtHost() : quitContext_(std::make_unique<QObject>()) {
  // The program ends through its own quit message, not when its last window closes.
  QApplication::setQuitOnLastWindowClosed(false);
}

QtHost::~QtHost() {
  while (waitCursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --waitCursors_;
  }
  delete byteMap_.data();
  if (frame_) frame_->Detach();
  keys_.reset();
  frame_.reset();
}

// ------------------------------------------------------------------------------------------------
// Main window

void QtHost::CreateMainWindow(WindowProcedure& procedure, const std::string& title, Rect frame) {
  keys_.reset();
  frame_ = std::make_unique<MainFrame>(procedure);
  frame_->setObjectName(QStringLiteral("Tabulon_Class"));
  frame_->setWindowTitle(DisplayText(title));
  frame_->BuildMenu(resources::MainMenu());
  frame_->InstallKeyRouter();
  frame_->move(frame.x, frame.y);
  frame_->resize(std::max(1, frame.width), std::max(1, frame.height));
  // The question at the session's end may be shown only once the session manager allows interaction.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, frame_.get(),
                   [f = frame_.get()](QSessionManager& manager) {
                     // While a dialog is open the session's request is ignored, as every close request is.
                     if (f->alive() && !f->DialogOpen() && manager.allowsInteraction()) {
                       f->procedure().OnEndSession();
                       manager.release();
                     }
                   });
  procedure.OnCreate();
  // Showing lays the window out; its first size message then sees the real client area.
  frame_->SetShowing(true);
  frame_->show();
  frame_->SetShowing(false);
  keys_ = std::make_unique<KeyBacklog>(*frame_);
  frame_->MarkCreated();
  frame_->dump()->setFocus(Qt::OtherFocusReason);
  frame_->activateWindow();
  procedure.OnSize(frame_->isMaximized() ? kSizeMaximized : kSizeRestored);
}

bool QtHost::HasMainWindow() const {
  return frame_ && !frame_->destroyed();
}

void QtHost::SetTitle(const std::string& title) {
  if (frame_) frame_->setWindowTitle(DisplayText(title));
}

Size QtHost::ClientSize() const {
  if (!frame_) return {};
  return Size{frame_->dump()->width(), frame_->dump()->height()};
}

Rect QtHost::WindowRect() const {
  if (!frame_) return {};
  QRect r = frame_->frameGeometry();
  return Rect{r.x(), r.y(), r.width(), r.height()};
}

void QtHost::MoveWindow(Rect frame) {
  if (!frame_) return;
  QSize decoration = frame_->frameGeometry().size() - frame_->size();
  frame_->move(frame.x, frame.y);
  frame_->resize(std::max(1, frame.width - decoration.width()), std::max(1, frame.height - decoration.height()));
  frame_->dump()->Invalidate(true);
}

int QtHost::VerticalScrollBarWidth() const {
  if (frame_) return frame_->scrollBar()->width();
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void QtHost::PostSizeMessage(int sizeType) {
  if (!frame_) return;
  MainFrame* f = frame_.get();
  QMetaObject::invokeMethod(
      f,
      [f, sizeType] {
        if (f->alive()) f->procedure().OnSize(sizeType);
      },
      Qt::QueuedConnection);
}

void QtHost::PostClose() {
  if (!frame_) return;
  MainFrame* f = frame_.get();
  QMetaObject::invokeMethod(
      f,
      [f] {
        if (f->alive()) f->RunClose();
      },
      Qt::QueuedConnection);
}

void QtHost::PostQuit(int exitCode) {
  if (quitPosted_) return;
  quitPosted_ = true;
  quitCode_ = exitCode;
  // Queued on an object of this host, so that a quit never reaches a loop run after the host is gone.
  QMetaObject::invokeMethod(
      quitContext_.get(),
      [this, exitCode] {
        // Outside the loop there is nothing to end; the loop sees the posted quit when it starts. (Ending
        // no loop would still mark the thread as quitting and end the next modal loop at once.)
        if (quitDelivered_ || !looping_) return;
        quitDelivered_ = true;
        QCoreApplication::exit(exitCode);
      },
      Qt::QueuedConnection);
}

int QtHost::RunMessageLoop() {
  // A quit posted before the loop ran (or met while pumping) ends it at once.
  if (quitPosted_) {
    quitDelivered_ = true;
    return quitCode_;
  }
  looping_ = true;
  int code = QApplication::exec();
  looping_ = false;
  return quitPosted_ ? quitCode_ : code;
}

bool QtHost::PumpPendingMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return quitPosted_;
}

void QtHost::Invalidate(bool erase) {
  if (frame_) frame_->dump()->Invalidate(erase);
}

bool QtHost::InputPending() const {
  return keys_ && keys_->Pending();
}

std::unique_ptr<DrawingContext> QtHost::GetDrawingContext() {
  return std::make_unique<ImageDrawingContext>(frame_ ? frame_->dump() : nullptr);
}

TextMetrics QtHost::FontMetrics(FontKind font) const {
  return ScreenFace::Of(font).metrics();
}

void QtHost::SetScrollRange(int minimum, int maximum) {
  if (frame_) frame_->SetScrollRange(minimum, maximum);
}

void QtHost::SetScrollPosition(int position) {
  if (frame_) frame_->SetScrollPosition(position);
}

int QtHost::ScrollPosition() const {
  return frame_ ? frame_->ScrollPosition() : 0;
}

Focus QtHost::GetFocus() const {
  return frame_ ? frame_->CurrentFocus() : Focus{Focus::Other, 0};
}

void QtHost::SetFocus(Focus focus) {
  if (frame_) frame_->GiveFocus(focus);
}

// ------------------------------------------------------------------------------------------------
// Fields and menu

void QtHost::CreateField(int id, Rect place, FontKind font, const std::string& name) {
  if (frame_) frame_->AddField(id, place, font, name);
}

bool QtHost::HasField(int id) const {
  return frame_ && frame_->Field(id);
}

void QtHost::MoveField(int id, Rect place) {
  if (QLineEdit* field = frame_ ? frame_->Field(id) : nullptr) {
    field->setGeometry(place.x, place.y, place.width, place.height);
    field->update();
  }
}

void QtHost::SetFieldText(int id, const std::string& text) {
  if (QLineEdit* field = frame_ ? frame_->Field(id) : nullptr)
    field->setText(QString::fromStdString(text::Cp1252ToUtf8(text)));
}

std::string QtHost::GetFieldText(int id) const {
  QLineEdit* field = frame_ ? frame_->Field(id) : nullptr;
  // One byte a character in code page 1252.
  return field ? ToCp1252(field->text()).substr(0, kDialogTextLimit) : std::string();
}

void QtHost::CheckMenuItem(Command command, bool checked) {
  if (frame_) frame_->CheckItem(command, checked);
}

void QtHost::EnableMenuItem(Command command, bool enabled) {
  if (frame_) frame_->EnableItem(command, enabled);
}

void QtHost::SetMenuItemText(Command command, const std::string& text) {
  if (frame_) frame_->SetItemText(command, text);
}

// ------------------------------------------------------------------------------------------------
// Messages and dialogs

namespace {

// A short text under a long caption ("Tabulon Close (Windows Exit)") would make a box too narrow for
// its title bar, which the window manager then cuts: the box is at least as wide as the caption in
// the title font, with room for the title bar's buttons.
void FitCaption(QMessageBox& box) {
  const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  const int titleBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 4 * std::max(titleBar, 16);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

int QtHost::MessageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) {
  QWidget* owner = style.owned && HasMainWindow() ? frame_.get() : nullptr;
  QMessageBox box(owner);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setWindowTitle(DisplayText(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(DisplayText(text));
  switch (style.icon) {
    case MessageIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case MessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
  }
  switch (style.buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      break;
    case MessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  FitCaption(box);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    case QMessageBox::Cancel:
      return kAnswerCancel;
    case QMessageBox::Ok:
      return kAnswerOk;
    default:
      break;
  }
  // Closed without a button: the answer the escape key gives.
  return EscapeAnswer(style.buttons);
}

void QtHost::Beep(BeepKind) {
  QApplication::beep();
}

int QtHost::RunDialog(const DialogTemplate& dialog, DialogProcedure& procedure) {
  return RunTemplateDialog(HasMainWindow() ? frame_.get() : nullptr, dialog, procedure);
}

std::optional<FileChoice> QtHost::ChooseOpenFile(const std::string& title) {
  FileDialog dialog(HasMainWindow() ? frame_.get() : nullptr, DisplayText(title));
  dialog.setObjectName(QStringLiteral("openDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(kAllFiles);
  dialog.setDirectory(QDir::currentPath());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ChoiceOf(dialog);
}

std::optional<FileChoice> QtHost::ChooseSaveFile(const SaveDialogRequest& request) {
  // The proposed path in full, as bytes: from the current folder when it is relative.
  std::string proposed = request.initialName;
  if (!proposed.empty() && proposed.front() != '/') {
    const std::string from = request.initialDirectory.empty() ? CurrentFolder() : request.initialDirectory;
    proposed = from + "/" + proposed;
  }
  FileDialog dialog(HasMainWindow() ? frame_.get() : nullptr, DisplayText(request.title), proposed);
  dialog.setObjectName(QStringLiteral("saveDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(kAllFiles);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.askBeforeReplacing);
  QString directory = request.initialDirectory.empty() ? QDir::currentPath() : PathText(request.initialDirectory);
  // A command that remembers the file it wrote last starts in that file's folder.
  if (QFileInfo start(directory); !start.isDir()) directory = start.absolutePath();
  QString name = PathText(request.initialName);
  if (name.contains(QLatin1Char('/'))) {
    QFileInfo info(name);
    const QString folder = info.isAbsolute() ? info.absolutePath() : QDir(directory).absoluteFilePath(info.path());
    QString shown = folder;
    // A folder whose name is not UTF-8 cannot be entered by its text: the dialog starts in the nearest
    // folder it can show, with the rest of the path in the name field, so that the text it gives back
    // unchanged is the proposed one.
    while (!QFileInfo(shown).isDir() && shown.size() > 1) shown = QFileInfo(shown).absolutePath();
    dialog.setDirectory(shown);
    dialog.selectFile(shown == folder ? info.fileName()
                                      : QDir(shown).relativeFilePath(folder + QLatin1Char('/') + info.fileName()));
  } else {
    dialog.setDirectory(directory);
    if (!name.isEmpty()) dialog.selectFile(name);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return ChoiceOf(dialog);
}

std::unique_ptr<PrinterDevice> QtHost::ChoosePrinter() {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer.get(), HasMainWindow() ? frame_.get() : nullptr);
  dialog.setObjectName(QStringLiteral("printDialog"));
  // No page ranges, no selection; the printer list keeps its PDF entry so that a PDF file can stand in.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return std::make_unique<QtPrinterDevice>(std::move(printer));
}

// ------------------------------------------------------------------------------------------------
// Clipboard

std::string QtHost::ClipboardMimeType(const std::string& formatName) {
  std::string lower;
  for (char c : formatName) {
    unsigned char u = static_cast<unsigned char>(c);
    lower += std::isalnum(u) ? static_cast<char>(std::tolower(u)) : '-';
  }
  return "application/x-" + lower;
}

int QtHost::RegisterClipboardFormat(const std::string& name) {
  auto it = formats_.find(name);
  if (it != formats_.end()) return it->second;
  // The same name gives the same MIME type in every process, as a registered format must.
  int id = 0xC000 + static_cast<int>(formats_.size());
  formats_[name] = id;
  formatMimes_[id] = ClipboardMimeType(name);
  return id;
}

bool QtHost::SetClipboardData(int format, const Bytes& data) {
  auto it = formatMimes_.find(format);
  if (it == formatMimes_.end()) return false;
  auto* mime = new QMimeData;
  mime->setData(QString::fromStdString(it->second),
                QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
  return true;
}

bool QtHost::ClipboardHasFormat(int format) const {
  auto it = formatMimes_.find(format);
  if (it == formatMimes_.end()) return false;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  return mime && mime->hasFormat(QString::fromStdString(it->second));
}

std::optional<Bytes> QtHost::GetClipboardData(int format) const {
  auto it = formatMimes_.find(format);
  if (it == formatMimes_.end()) return std::nullopt;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  QString type = QString::fromStdString(it->second);
  if (!mime || !mime->hasFormat(type)) return std::nullopt;
  QByteArray raw = mime->data(type);
  return Bytes(raw.begin(), raw.end());
}

bool QtHost::SetClipboardText(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text::Cp1252ToUtf8(text)));
  return true;
}

std::optional<std::string> QtHost::GetClipboardText() const {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return std::nullopt;
  return text::Utf8ToCp1252(mime->text().toStdString());
}

// ------------------------------------------------------------------------------------------------
// Everything else

void QtHost::SetWaitCursor(bool waiting) {
  if (waiting) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitCursors_;
  } else if (waitCursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --waitCursors_;
  }
}

void QtHost::StartSecondInstance() {
  QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

void QtHost::ShowHelp(const std::string& text) {
  if (frame_) frame_->ShowHelp(QString::fromStdString(text));
}

void QtHost::CloseHelp() {
  if (frame_) frame_->CloseHelp();
}

std::string QtHost::SettingsPath() const {
  // The same file as the one --dump reads.
  std::string path = SettingsFilePath();
  // The settings are written at close; the folder must exist for that.
  QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
  return path;
}

std::unique_ptr<ProgressBox> QtHost::ShowProgress(const std::string& caption, const std::string& text, bool holdsWindow,
                                                  ProgressButton button) {
  return ShowProgressBox(HasMainWindow() ? frame_.get() : nullptr, caption, text, holdsWindow, button);
}

std::unique_ptr<PortDevice> QtHost::OpenPort(const std::string& name) {
  std::optional<std::string> path = PortDevicePath(name, SettingsPath());
  if (!path) return nullptr;
  return OpenPortDevice(*path);
}

void QtHost::ShowByteMap(ByteMapProcedure& procedure) {
  if (byteMap_ && byteMap_->procedure() != &procedure) CloseByteMap();
  if (!byteMap_) byteMap_ = new ByteMapWindow(frame_.get(), procedure);
  byteMap_->Show();
}

void QtHost::UpdateByteMap(const ByteMapPicture& picture) {
  if (byteMap_) byteMap_->SetPicture(picture);
}

void QtHost::RequestByteMapWork() {
  if (byteMap_) byteMap_->RequestWork();
}

void QtHost::CloseByteMap() {
  if (!byteMap_) return;
  // Also from inside the window's own close: it goes once its events are over.
  ByteMapWindow* window = byteMap_;
  byteMap_ = nullptr;
  window->Detach();
  window->hide();
  window->deleteLater();
}

void QtHost::RunHashes(const HashesReport& report, HashesProcedure& procedure) {
  RunHashesDialog(frame_.get(), report, procedure);
}

}  // namespace tabulon::qt
