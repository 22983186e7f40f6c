// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard between two processes on a real X server: bytes copied by one Tabulon are pasted by
// another while the first runs, and without a clipboard manager they end with it; plain text travels
// between the real window and another program (xclip).
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "document/spans.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "qt/qt_support.h"
#include "shell/main_window.h"
#include "state/program.h"

namespace tabulon::qt {

namespace testing {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The smallest clipboard manager a desktop could run: when the clipboard's owner ends, it answers the
// owner's SAVE_TARGETS request by reading every target, takes the clipboard over and serves what it
// read.
int RunClipboardManager() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 4;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen->root_visual, 0, nullptr);
  const xcb_atom_t clipboard = Atom(c, "CLIPBOARD"), manager = Atom(c, "CLIPBOARD_MANAGER"),
                   saveTargets = Atom(c, "SAVE_TARGETS"), targets = Atom(c, "TARGETS"), multiple = Atom(c, "MULTIPLE"),
                   timestamp = Atom(c, "TIMESTAMP"), slot = Atom(c, "KEPT"), null = Atom(c, "NULL");
  xcb_set_selection_owner(c, window, manager, XCB_CURRENT_TIME);
  // A round trip: the server has made it the manager before the copier starts.
  std::free(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr));
  struct Kept {
    xcb_atom_t target, type;
    std::uint8_t format;
    std::vector<std::uint8_t> data;
  };
  std::vector<Kept> kept;
  // Reads one target of the clipboard's current owner.
  auto read = [&](xcb_atom_t target) -> std::optional<Kept> {
    xcb_convert_selection(c, window, clipboard, target, slot, XCB_CURRENT_TIME);
    xcb_flush(c);
    for (;;) {
      xcb_generic_event_t* event = xcb_wait_for_event(c);
      if (!event) return std::nullopt;
      bool notify = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
      bool got = notify && reinterpret_cast<xcb_selection_notify_event_t*>(event)->property != XCB_ATOM_NONE;
      std::free(event);
      if (!notify) continue;
      if (!got) return std::nullopt;
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
          c, xcb_get_property(c, 1, window, slot, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
      if (!reply) return std::nullopt;
      auto* bytes = static_cast<std::uint8_t*>(xcb_get_property_value(reply));
      Kept k{target, reply->type, reply->format,
             std::vector<std::uint8_t>(bytes, bytes + xcb_get_property_value_length(reply))};
      std::free(reply);
      return k;
    }
  };
  std::printf("managing\n");
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) {
      std::free(event);
      continue;
    }
    auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
    std::free(event);
    xcb_atom_t property = request.property ? request.property : request.target;
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = request.time;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = XCB_ATOM_NONE;
    if (request.selection == manager && request.target == saveTargets) {
      kept.clear();
      if (std::optional<Kept> list = read(targets)) {
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list->data.data());
        for (std::size_t i = 0; i < list->data.size() / sizeof(xcb_atom_t); ++i) {
          if (atoms[i] == targets || atoms[i] == multiple || atoms[i] == timestamp || atoms[i] == saveTargets) continue;
          if (std::optional<Kept> k = read(atoms[i])) kept.push_back(std::move(*k));
        }
      }
      xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, null, 32, 0, nullptr);
      reply.property = property;
    } else if (request.selection == clipboard && request.target == targets) {
      std::vector<xcb_atom_t> list{targets};
      for (const Kept& k : kept) list.push_back(k.target);
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(list.size()), list.data());
      reply.property = property;
    } else if (request.selection == clipboard) {
      for (const Kept& k : kept) {
        if (k.target != request.target) continue;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, k.type, k.format,
                            static_cast<std::uint32_t>(k.data.size() / (k.format / 8)), k.data.data());
        reply.property = property;
      }
    }
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(c);
  }
  xcb_disconnect(c);
  return 0;
}

}  // namespace

// The real window on the file TABULON_PEER_FILE. It selects bytes 1 to 3 by Ctrl+clicks, then runs
// each line of its standard input as the menu item of that text (without its '&') ("Block Paste from Clipboard" answers
// its question with the button named after a blank), and writes "done" and the document's bytes in
// hexadecimal after each.
int RunWindowPeer(int argc, char** argv) {
  QApplication app(argc, argv);
  QtHost host;
  Program program(host);
  MainWindow window(program);
  const char* file = std::getenv("TABULON_PEER_FILE");
  if (!file || !StartProgram(program, window, {file})) return 5;
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  QWidget* dump = host.frame()->dump();
  const TextMetrics m = host.FontMetrics(FontKind::Oem);
  const int lh = m.height + m.externalLeading;
  // The digits of byte b on line 0 start at column 11 + 2b (hexadecimal, the default).
  auto cell = [&](int b) { return QPoint((11 + 2 * b + 2) * m.averageCharWidth, lh / 3 + m.height / 2); };
  QTest::mouseClick(dump, Qt::LeftButton, Qt::ControlModifier, cell(1));
  QTest::mouseClick(dump, Qt::RightButton, Qt::ControlModifier, cell(3));
  auto item = [&](const QString& text) -> QAction* {
    for (QAction* popup : host.frame()->menuBar()->actions())
      for (QAction* action : popup->menu()->actions())
        if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == text) return action;
    return nullptr;
  };
  auto report = [&] {
    std::printf("done ");
    for (std::uint32_t i = 0; i < program.document.size; ++i) std::printf("%02x", ByteAt(program.document, i));
    std::printf("\n");
    std::fflush(stdout);
  };
  report();
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char c;
    if (::read(STDIN_FILENO, &c, 1) <= 0) {
      // Not quit(), which would close the window and so ask about the changed bytes.
      QCoreApplication::exit(0);
      return;
    }
    if (c != '\n') {
      pending += c;
      return;
    }
    const std::string line = pending;
    pending.clear();
    const std::size_t blank = line.find(' ', line.rfind("Clipboard"));
    const std::string text = line.substr(0, blank), answer = blank == std::string::npos ? "" : line.substr(blank + 1);
    QAction* action = item(QString::fromStdString(text));
    if (!action) {
      std::printf("no item %s\n", text.c_str());
      std::fflush(stdout);
      return;
    }
    if (!answer.empty())
      WhenModalShows<QMessageBox>([answer](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
          if (button->text().remove(QLatin1Char('&')) == QString::fromStdString(answer)) button->click();
      });
    action->trigger();
    QCoreApplication::processEvents();
    report();
  });
  return QApplication::exec();
}

int RunClipboardPeer(const std::string& role, int argc, char** argv) {
  if (role == "manager") return RunClipboardManager();
  if (role == "window") return RunWindowPeer(argc, argv);
  QApplication app(argc, argv);
  QtHost host;
  const int format = host.RegisterClipboardFormat("Tabulon");
  if (role == "copy") {
    if (!host.SetClipboardData(format, Bytes{3, 0, 0, 0, 'a', 0, 0xFF})) return 3;
    std::printf("copied\n");
    std::fflush(stdout);
    // Owns the clipboard until its standard input closes.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char c;
      if (::read(STDIN_FILENO, &c, 1) <= 0) QCoreApplication::quit();
    });
    return QApplication::exec();
  }
  std::optional<Bytes> data = host.GetClipboardData(format);
  if (!data) {
    std::printf("none\n");
    return 0;
  }
  for (std::uint8_t b : *data) std::printf("%02x", b);
  std::printf("\n");
  return 0;
}

}  // namespace testing

namespace {

// An X server of the test's own.
class XServer {
 public:
  XServer() {
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("320x240x24"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp")});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(5000)) return;
    while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
    }
    QByteArray line = server_.readLine().trimmed();
    if (!line.isEmpty()) display_ = QStringLiteral(":") + QString::fromLatin1(line);
  }
  ~XServer() {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
  }
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  QString display_;
};

class Peer {
 public:
  Peer(const QString& display, const char* role, const QString& file = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    if (!file.isEmpty()) {
      env.insert(QStringLiteral("TABULON_PEER_FILE"), file);
      // The program's defaults, whatever the user's own settings say.
      env.insert(QStringLiteral("XDG_CONFIG_HOME"), file + QStringLiteral(".config"));
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TABULON_CLIPBOARD_PEER"), QString::fromLatin1(role));
    // As for every GUI test: the X11 platform's D-Bus library keeps allocations to its end, which a
    // sanitized build would report as leaks.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    process_.setProcessEnvironment(env);
    process_.setProgram(QCoreApplication::applicationFilePath());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
  }
  ~Peer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  // The next line it writes.
  QString Line() {
    while (!process_.canReadLine() && process_.waitForReadyRead(20000)) {
    }
    return QString::fromLatin1(process_.readLine().trimmed());
  }
  void Say(const QString& line) {
    process_.write((line + QLatin1Char('\n')).toUtf8());
    process_.waitForBytesWritten(5000);
  }
  bool End() {
    process_.closeWriteChannel();
    return process_.waitForFinished(20000) && process_.exitCode() == 0;
  }

 private:
  QProcess process_;
};

TEST(QtClipboardProcesses, AnotherProcessPastesWhileTheCopyingOneRunsAndNotAfterItEnds) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
  Peer copier(server.display(), "copy");
  ASSERT_EQ(copier.Line(), QStringLiteral("copied"));
  {
    Peer paster(server.display(), "paste");
    EXPECT_EQ(paster.Line(), QStringLiteral("030000006100ff")) << "the record, length first";
  }
  ASSERT_TRUE(copier.End());
  Peer late(server.display(), "paste");
  EXPECT_EQ(late.Line(), QStringLiteral("none")) << "without a clipboard manager the bytes end with their owner";
}

TEST(QtClipboardProcesses, AClipboardManagerKeepsTheBytesAfterTheCopyingProcessEnds) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
  Peer manager(server.display(), "manager");
  ASSERT_EQ(manager.Line(), QStringLiteral("managing"));
  Peer copier(server.display(), "copy");
  ASSERT_EQ(copier.Line(), QStringLiteral("copied"));
  ASSERT_TRUE(copier.End()) << "ends after handing the clipboard over";
  Peer late(server.display(), "paste");
  EXPECT_EQ(late.Line(), QStringLiteral("030000006100ff"));
}

// xclip, another program on the same X server: what it reads from the clipboard, or puts there.
QByteArray Xclip(const QString& display, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess xclip;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), display);
  xclip.setProcessEnvironment(env);
  // When it puts text there, it stays in the background serving it; only its own output is read.
  xclip.setStandardErrorFile(QProcess::nullDevice());
  xclip.start(QStringLiteral("xclip"),
              QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + arguments);
  if (!xclip.waitForStarted(5000)) return "(xclip did not start)";
  xclip.write(input);
  xclip.closeWriteChannel();
  xclip.waitForFinished(10000);
  return xclip.readAllStandardOutput();
}

// Puts text on the clipboard through xclip and waits until xclip serves it, so that the window has been
// told it no longer owns the clipboard before it is asked to paste (else Qt answers from its own copy).
bool PutText(const QString& display, const QByteArray& text) {
  Xclip(display, {QStringLiteral("-i")}, text);
  for (int i = 0; i < 100; ++i) {
    if (Xclip(display, {QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("UTF8_STRING")}) == text)
      return true;
    QThread::msleep(50);
  }
  return false;
}

// The real window and another program: Copy as Hex Text and Copy as Text are plain text that xclip
// reads; text that xclip puts there is pasted as its hex digits or its characters, as the user answers.
TEST(QtClipboardProcesses, PlainTextTravelsBetweenTheWindowAndAnotherProgram) {
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sample.bin"));
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("\x00\x41\xE9\x0A\xFF", 5));
  }
  Peer window(server.display(), "window", file);
  ASSERT_EQ(window.Line(), QStringLiteral("done 0041e90aff"));

  window.Say(QStringLiteral("Copy as Hex Text"));
  ASSERT_EQ(window.Line(), QStringLiteral("done 0041e90aff"));
  EXPECT_EQ(Xclip(server.display(), {QStringLiteral("-o")}), QByteArray("41 e9 0a"));
  window.Say(QStringLiteral("Copy as Text"));
  ASSERT_EQ(window.Line(), QStringLiteral("done 0041e90aff"));
  EXPECT_EQ(Xclip(server.display(), {QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("UTF8_STRING")}),
            QByteArray("A\xC3\xA9."));

  // Over the selection 1 to 3 (Insert Mode is off by default: FIXED length takes three bytes only).
  ASSERT_TRUE(PutText(server.display(), QByteArray("78 79 7a")));
  window.Say(QStringLiteral("Block Paste from Clipboard Yes"));
  EXPECT_EQ(window.Line(), QStringLiteral("done 0078797aff"));
  ASSERT_TRUE(PutText(server.display(), QByteArray("\xC3\xA9!?")));
  window.Say(QStringLiteral("Block Paste from Clipboard Yes"));
  EXPECT_EQ(window.Line(), QStringLiteral("done 00e9213fff")) << "its characters in code page 1252";
  EXPECT_TRUE(window.End());
}

}  // namespace
}  // namespace tabulon::qt
