// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of the real program.
#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <QString>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/icon.h"
#include "platform/qt/qt_host.h"
#include "shell/command_line.h"
#include "shell/main_window.h"

namespace {

// What Qt says while it looks for a display, held back: when none can be opened, one line of ours says
// so in place of its several lines and abort; when one is found, its words are passed on as they came.
std::vector<std::pair<QtMsgType, QString>> startupMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    std::fputs(tabulon::NoDisplayMessage(), stderr);
    std::fflush(stderr);
    // Not exit(): Qt is half built and its static objects are not to be destroyed now.
    std::_Exit(1);
  }
  startupMessages.emplace_back(type, text);
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit fails with its reason ("File too large") and is told as any failed
  // write; the signal would end the program, with the edits.
  std::signal(SIGXFSZ, SIG_IGN);
  // The command line is read before Qt starts: --help, --version and --dump need no display, and the
  // path is the first argument exactly as the shell passed it, even when it looks like a Qt option.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const tabulon::CommandLine line = tabulon::ParseCommandLine(arguments);
  // A dump hands over its lines in large pieces: unbuffered, each piece is one write call and is not
  // copied once more. Nothing has been written yet, as setvbuf requires.
  if (line.action == tabulon::CommandLine::Action::Dump) std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (std::optional<int> exitCode = tabulon::RunWithoutWindow(line, tabulon::SettingsFilePath(), stdout, stderr))
    return tabulon::EndAs(*exitCode);
  // So does a write into a pipe whose reader went away (Print to File, Export). A dump into a closed
  // pipe still ends quietly by the signal, as a filter does.
  std::signal(SIGPIPE, SIG_IGN);

  // Qt gets only the program's name; its own settings still come from the environment
  // (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...).
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  const QtMessageHandler previousHandler = qInstallMessageHandler(StartupMessageHandler);
  QApplication app(qtArgc, qtArgv);
  qInstallMessageHandler(previousHandler);
  for (const auto& [type, text] : startupMessages)
    if (previousHandler) previousHandler(type, QMessageLogContext(), text);
  startupMessages.clear();
  // Numbers are written and read with the C library's conversions; a comma locale must not reach them.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("Tabulon"));
  QApplication::setApplicationVersion(QString::fromLatin1(tabulon::ProgramVersion()));
  QApplication::setDesktopFileName(QString::fromLatin1(tabulon::ApplicationId()));
  QApplication::setWindowIcon(tabulon::qt::ProgramIcon());
  // A session manager would restart the program as "tabulon -session ID", and "-session" is now a file
  // name like any other. Tabulon keeps no session state, so it asks not to be restarted.
  QObject::connect(&app, &QGuiApplication::saveStateRequest,
                   [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });

  tabulon::qt::QtHost host;
  return tabulon::RunProgram(host, line.arguments);
}
