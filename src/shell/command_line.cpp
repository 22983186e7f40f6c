// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "document/files.h"
#include "output/text_dump.h"
#include "platform/host.h"
#include "shell/settings.h"
#include "state/program.h"
#include "view/base_layout.h"

#if !defined(TABULON_VERSION) || !defined(TABULON_APPLICATION_ID)
#error "the build names the version and the application id"
#endif

namespace tabulon {
namespace {

constexpr int kMaxWidth = 80;

// The desktop of a run from a terminal: there is no window, no dialog anyone could answer, no
// clipboard, printer or port. A message goes to standard error, and a question gets the answer that
// changes nothing.
class ConsoleHost : public Host {
 public:
  ConsoleHost(std::string settingsPath, std::FILE* err) : settingsPath_(std::move(settingsPath)), err_(err) {}

  void CreateMainWindow(WindowProcedure&, const std::string&, Rect) override {}
  bool HasMainWindow() const override { return false; }
  void SetTitle(const std::string&) override {}
  Size ClientSize() const override { return {}; }
  Rect WindowRect() const override { return {}; }
  void MoveWindow(Rect) override {}
  int VerticalScrollBarWidth() const override { return 0; }
  void PostSizeMessage(int) override {}
  void PostClose() override {}
  void PostQuit(int) override {}
  int RunMessageLoop() override { return 0; }
  bool PumpPendingMessages() override { return false; }
  void Invalidate(bool) override {}
  std::unique_ptr<DrawingContext> GetDrawingContext() override { return nullptr; }
  bool InputPending() const override { return false; }
  TextMetrics FontMetrics(FontKind) const override { return {}; }
  void SetScrollRange(int, int) override {}
  void SetScrollPosition(int) override {}
  int ScrollPosition() const override { return 0; }
  Focus GetFocus() const override { return {}; }
  void SetFocus(Focus) override {}
  void CreateField(int, Rect, FontKind, const std::string&) override {}
  bool HasField(int) const override { return false; }
  void MoveField(int, Rect) override {}
  void SetFieldText(int, const std::string&) override {}
  std::string GetFieldText(int) const override { return {}; }
  void CheckMenuItem(Command, bool) override {}
  void EnableMenuItem(Command, bool) override {}
  void SetMenuItemText(Command, const std::string&) override {}

  int MessageBox(const std::string& text, const std::string&, MessageBoxStyle style) override {
    // One line, as every message of the command line.
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(err_, "tabulon: %s\n", line.c_str());
    return EscapeAnswer(style.buttons);  // no one to ask
  }
  void Beep(BeepKind) override {}  // the message says it all; a terminal need not ring

  int RunDialog(const DialogTemplate&, DialogProcedure&) override { return 2; }  // as if closed
  std::optional<FileChoice> ChooseOpenFile(const std::string&) override { return std::nullopt; }
  std::optional<FileChoice> ChooseSaveFile(const SaveDialogRequest&) override { return std::nullopt; }
  std::unique_ptr<PrinterDevice> ChoosePrinter() override { return nullptr; }
  std::unique_ptr<ProgressBox> ShowProgress(const std::string&, const std::string&, bool,
                                            ProgressButton = ProgressButton::Stop) override {
    return nullptr;
  }
  int RegisterClipboardFormat(const std::string&) override { return 0; }
  bool SetClipboardData(int, const Bytes&) override { return false; }
  bool ClipboardHasFormat(int) const override { return false; }
  std::optional<Bytes> GetClipboardData(int) const override { return std::nullopt; }
  bool SetClipboardText(const std::string&) override { return false; }
  std::optional<std::string> GetClipboardText() const override { return std::nullopt; }
  void SetWaitCursor(bool) override {}
  void StartSecondInstance() override {}
  void ShowHelp(const std::string&) override {}
  void CloseHelp() override {}
  std::string SettingsPath() const override { return settingsPath_; }
  std::unique_ptr<PortDevice> OpenPort(const std::string&) override { return nullptr; }
  // No window to show them in: the tool windows stay closed.
  void ShowByteMap(ByteMapProcedure&) override {}
  void UpdateByteMap(const ByteMapPicture&) override {}
  void RequestByteMapWork() override {}
  void CloseByteMap() override {}
  void RunHashes(const HashesReport&, HashesProcedure&) override {}

 private:
  std::string settingsPath_;
  std::FILE* err_;
};

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
}

// While the dump writes: SIGINT is noted, to stop between pieces, and a closed pipe fails the write
// with EPIPE rather than ending the process in the middle of a line. The old actions come back after.
class SignalStop {
 public:
  SignalStop() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A write under way finishes, so that the output ends with a whole line.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &oldInterrupt_);
    // Started with SIGINT ignored (a background job of a script): it stays ignored.
    if (oldInterrupt_.sa_handler == SIG_IGN) ::sigaction(SIGINT, &oldInterrupt_, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &oldPipe_);
  }
  ~SignalStop() {
    ::sigaction(SIGPIPE, &oldPipe_, nullptr);
    ::sigaction(SIGINT, &oldInterrupt_, nullptr);
  }
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldPipe_ {};
};

bool IsDigits(std::string_view text, bool hex) {
  if (text.empty()) return false;
  for (char c : text)
    if (!(c >= '0' && c <= '9') && !(hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))) return false;
  return true;
}

// A decimal number, or a hexadecimal one after "0x", that fits 64 bits.
std::optional<std::uint64_t> ParseOffset(std::string_view text) {
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (!IsDigits(text, hex)) return std::nullopt;
  const unsigned radix = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (char c : text) {
    const auto digit = static_cast<std::uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (value > (UINT64_MAX - digit) / radix) return std::nullopt;
    value = value * radix + digit;
  }
  return value;
}

std::optional<int> ParseBase(std::string_view text) {
  if (text == "hex") return kHex;
  if (text == "oct") return kOctal;
  if (text == "bin") return kBinary;
  if (text == "dec") return kDecimal;
  return std::nullopt;
}

CommandLine Invalid(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::Invalid;
  line.error = std::move(error);
  return line;
}

CommandLine ParseDump(const std::vector<std::string>& arguments) {
  CommandLine line;
  line.action = CommandLine::Action::Dump;
  DumpOptions& dump = line.dump;
  std::vector<std::string> files;
  bool optionsEnd = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (optionsEnd || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    // "--name value" or "--name=value".
    std::optional<std::string> attached;
    if (std::size_t equals = argument.find('='); equals != std::string::npos) {
      attached = argument.substr(equals + 1);
      argument.resize(equals);
    }
    if (argument == "--decimal-offsets" || argument == "--line-numbers" || argument == "--use-settings") {
      if (attached) return Invalid(argument + " takes no value");
      (argument == "--line-numbers"   ? dump.lineNumbers
       : argument == "--use-settings" ? dump.useSettings
                                      : dump.decimalOffsets) = true;
      continue;
    }
    if (argument != "--base" && argument != "--width" && argument != "--from" && argument != "--count")
      return Invalid("unknown option " + argument);
    std::string value;
    if (attached) {
      value = *attached;
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return Invalid(argument + " needs a value");
    }
    if (argument == "--base") {
      dump.base = ParseBase(value);
      if (!dump.base) return Invalid("--base must be hex, oct, bin or dec, not \"" + value + "\"");
    } else if (argument == "--width") {
      std::optional<std::uint64_t> width = IsDigits(value, false) ? ParseOffset(value) : std::nullopt;
      if (!width || *width < 1 || *width > kMaxWidth)
        return Invalid("--width must be a number from 1 to 80, not \"" + value + "\"");
      dump.width = static_cast<int>(*width);
    } else {
      std::optional<std::uint64_t> number = ParseOffset(value);
      if (!number)
        return Invalid(argument + " must be a decimal number or a hexadecimal one starting with 0x, not \"" + value +
                       "\"");
      if (argument == "--count" && *number == 0) return Invalid("--count must be at least 1");
      (argument == "--from" ? dump.from : dump.count) = number;
    }
  }
  if (files.empty()) return Invalid("--dump needs a FILE");
  if (files.size() > 1) return Invalid("--dump takes one FILE, not \"" + files[1] + "\" as well");
  dump.path = files.front();
  return line;
}

// One line, as every message of the command line: a script's log reads it whole.
void PrintUsageError(std::FILE* err, const std::string& error) {
  std::fprintf(err, "tabulon: %s; see tabulon --help\n", error.c_str());
}

void PrintFileError(std::FILE* err, const std::string& name, const std::string& reason) {
  std::fprintf(err, "tabulon: %s: %s\n", name.c_str(), reason.c_str());
}

// The file to dump, or `in` for "-", read as a window loads it: a plain file with a size on demand,
// so that a file of any size dumps from its first line at once; anything else (a pipe, a terminal, a
// device, a file of /proc whose size says 0) whole, to its end. Empty when read, else the reason.
std::string ReadDumpInput(const std::string& path, int in, Program& program) {
  // A read that blocks is what a script expects of a named pipe, as of cat. Standard input stays the
  // caller's: the document reads a copy of it.
  const int fd = path == "-" ? ::fcntl(in, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return std::strerror(error);
  }
  // A dump only reads: a file left half written by a killed save is shown as it is, and put back by
  // the window's next load of it.
  const LoadResult result = ReadOpenFile(program, fd, path == "-" ? std::string() : path, {});
  switch (result.kind) {
    case LoadResult::Loaded:
      return {};
    case LoadResult::NoMemory:
      return "not enough memory";
    default:
      return std::strerror(result.error);
  }
}

}  // namespace

const char* ProgramVersion() {
  return TABULON_VERSION;
}

const char* ApplicationId() {
  return TABULON_APPLICATION_ID;
}

std::string SettingsFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/Tabulon.ini";
  const char* home = std::getenv("HOME");
  std::string folder = home && home[0] ? home : "/";
  if (folder.back() != '/') folder += '/';
  return folder + ".config/Tabulon.ini";
}

std::string UsageText() {
  return "Usage: tabulon [FILE]\n"
         "       tabulon --help | --version\n"
         "       tabulon --dump [--base hex|oct|bin|dec] [--width N] [--decimal-offsets]\n"
         "                      [--line-numbers] [--from OFFSET] [--count N]\n"
         "                      [--use-settings] FILE|-\n"
         "\n"
         "Opens FILE in the hex editor, or asks for a file when none is given. The first\n"
         "argument is the file to open unless it is exactly --help, --version or --dump;\n"
         "to open a file of such a name, write it as ./--help.\n"
         "\n"
         "  --help             print this text and exit\n"
         "  --version          print the version and exit\n"
         "  --dump             write FILE (- for standard input) as the lines File > Print\n"
         "                     to File writes (CR LF line ends) to standard output, without\n"
         "                     a window\n"
         "\n"
         "Dump options; one left out takes the program's default (hex, 16 bytes per line):\n"
         "  --base hex|oct|bin|dec  the number base of the bytes\n"
         "  --width N               bytes per line, 1 to 80\n"
         "  --decimal-offsets       offsets in decimal\n"
         "  --line-numbers          line numbers in place of offsets\n"
         "  --from OFFSET           the first byte, decimal or hexadecimal with 0x (default 0)\n"
         "  --count N               how many bytes, decimal or 0x... (default: to the end;\n"
         "                          a count past the end stops there)\n"
         "  --use-settings          take what is left out from the settings file\n"
         "                          ($XDG_CONFIG_HOME/Tabulon.ini or ~/.config/Tabulon.ini),\n"
         "                          which --dump never writes\n"
         "  --                      ends the options: the next argument is the FILE\n"
         "\n"
         "Exit status: 0 done, 1 the file could not be read or the dump not written, or\n"
         "no display for the window, 2 a bad option or value. A dump stopped by Ctrl+C\n"
         "or by a reader that went away ends by that signal (130 and 141 in the shell).\n";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.empty()) return line;
  const std::string& first = arguments.front();
  if (first == "--help") {
    line.action = CommandLine::Action::Help;
  } else if (first == "--version") {
    line.action = CommandLine::Action::Version;
  } else if (first == "--dump") {
    return ParseDump(arguments);
  } else {
    // Anything else is the path exactly as the shell passed it, even when it looks like an option.
    line.arguments.push_back(first);
  }
  return line;
}

int RunDump(const DumpOptions& options, const std::string& settingsPath, std::FILE* out, std::FILE* err, int in) {
  ConsoleHost host(settingsPath, err);
  Program program(host);
  if (options.useSettings) ReadSettings(program);
  if (options.base) program.settings.currentBase = *options.base;
  if (options.width) {
    int widths[4];
    for (int b = 0; b < 4; ++b) widths[b] = program.layouts[static_cast<std::size_t>(b)].bytesPerLine;
    widths[program.settings.currentBase] = *options.width;
    program.layouts = BuildBaseLayout(widths[0], widths[1], widths[2], widths[3]);
  }
  if (options.decimalOffsets) program.settings.decimalAddresses = 1;
  if (options.lineNumbers) program.settings.lineNumbers = 1;

  if (std::string reason = ReadDumpInput(options.path, in, program); !reason.empty()) {
    PrintFileError(err, options.path, reason);
    return 1;
  }

  const Offset size = program.document.size;
  const Offset from = options.from.value_or(0);
  // An empty file has nothing to dump; any other start must be a byte of the file.
  if (size == 0 ? from != 0 : from >= size) {
    PrintFileError(err, options.path,
                   "--from " + std::to_string(from) + " is past the end (" + std::to_string(size) + " bytes)");
    return 2;
  }
  if (size == 0) return 0;
  const Offset count = std::min(options.count.value_or(size - from), size - from);
  bool ok;
  bool stopped;
  {
    const SignalStop stop;
    ok = WriteTextDump(program, out, from, count, [](std::uint64_t) { return interrupted == 0; });
    ok = std::fflush(out) == 0 && ok;
    stopped = interrupted != 0;
  }
  if (stopped) return kInterrupted;
  // The reader has all it wanted: nothing to tell.
  if (!ok && errno == EPIPE) return kBrokenPipe;
  if (!ok) {
    PrintFileError(err, "standard output", std::strerror(errno));
    return 1;
  }
  return 0;
}

int EndAs(int code) {
  const int signal = code == kInterrupted ? SIGINT : code == kBrokenPipe ? SIGPIPE : 0;
  if (signal == 0) return code;
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  return code;  // the signal was blocked by whoever started the program
}

const char* NoDisplayMessage() {
  return "tabulon: cannot open the display\n";
}

std::optional<int> RunWithoutWindow(const CommandLine& line, const std::string& settingsPath, std::FILE* out,
                                    std::FILE* err, int in) {
  switch (line.action) {
    case CommandLine::Action::Open: {
      // "tabulon -h" names a file; when there is none, the likelier wish was an option.
      struct stat info {};
      if (!line.arguments.empty() && line.arguments.front().starts_with('-') &&
          ::lstat(line.arguments.front().c_str(), &info) != 0 && errno == ENOENT) {
        PrintFileError(err, line.arguments.front(),
                       std::string(std::strerror(ENOENT)) + "; for the options see tabulon --help");
        return 1;
      }
      return std::nullopt;
    }
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), out);
      return std::fflush(out) == 0 ? 0 : 1;
    case CommandLine::Action::Version:
      std::fprintf(out, "Tabulon %s\n", ProgramVersion());
      return std::fflush(out) == 0 ? 0 : 1;
    case CommandLine::Action::Dump:
      return RunDump(line.dump, settingsPath, out, err, in);
    case CommandLine::Action::Invalid:
      PrintUsageError(err, line.error);
      return 2;
  }
  return 2;
}

}  // namespace tabulon
