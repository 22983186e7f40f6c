// The entry point of the real program.
#include <QApplication>
#include <QIcon>
#include <clocale>
#include <string>
#include <vector>

#include "platform/qt/qt_host.h"
#include "shell/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Numbers are written and read with the C library's conversions; a comma locale must not reach them.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("Tabulon"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/tabulon.svg")));

  // The first argument, as the shell passed it: a path with blanks is one argument. QApplication has
  // already taken its own options out of argv.
  std::vector<std::string> arguments;
  if (argc > 1) arguments.emplace_back(argv[1]);

  tabulon::qt::QtHost host;
  return tabulon::RunProgram(host, arguments);
}
