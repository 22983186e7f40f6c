// The clipboard between two processes on a real X server: bytes copied by one Tabulon are pasted by
// another while the first runs, and without a clipboard manager they end with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <cstdio>

#include "platform/qt/qt_host.h"
#include "qt/qt_support.h"

namespace tabulon::qt {

namespace testing {

int RunClipboardPeer(const std::string& role, int argc, char** argv) {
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
  Peer(const QString& display, const char* role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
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

}  // namespace
}  // namespace tabulon::qt
