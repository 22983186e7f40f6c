// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "document/safe_file.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kRecentSection = "Recent Files";
constexpr const char* kRecentKey = "File";
constexpr const char* kLoadCaption = "Tabulon Load Settings";
constexpr const char* kSaveCaption = "Tabulon Save Settings";

// The eleven keys in the order in which they are read and written.
enum Key {
  kFontNumber,
  kInsertMode,
  kAsciiMode,
  kBase,
  kByteSwapped,
  kDecimalAddresses,
  kLineNumbers,
  kHexWidth,
  kOctalWidth,
  kBinaryWidth,
  kDecimalWidth,
  kKeyCount
};

constexpr const char* kKeyNames[kKeyCount] = {"Font Number",  "Insert Mode",       "Base/ASCII Mode", "Base",
                                              "Byte Swapped", "Decimal Addresses", "Line Numbers",    "Hex Width",
                                              "Octal Width",  "Binary Width",      "Decimal Width"};

constexpr int kMaxBytesPerLine = 80;

using Values = std::vector<std::pair<std::string_view, std::string_view>>;

std::string_view Trim(std::string_view s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The bytes of the settings file, or why they were not read.
struct FileRead {
  enum Status { Missing, Read, NotRead } status = Missing;
  std::string bytes;
  // For NotRead: the system's error number, or 0 when the program refused the file for the reason.
  int error = 0;
  std::string reason;
};

FileRead NotReadBecause(std::string reason) {
  return FileRead{FileRead::NotRead, {}, 0, std::move(reason)};
}

FileRead NotReadFor(int error) {
  return FileRead{FileRead::NotRead, {}, error, SystemReason(error)};
}

// A folder has the system's own reason; a pipe or a device has none.
FileRead NotPlain(mode_t mode) {
  return S_ISDIR(mode) ? NotReadFor(EISDIR) : NotReadBecause("Not a plain file");
}

const char* const kTooLarge = "Larger than 1 MiB";

// Only a plain file is opened at all (opening a pipe or a device may wait or act), and it is read only up
// to the largest size, so that a file that never ends cannot hold up the start or fill the memory.
FileRead ReadSettingsFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // No file (also a link whose target is not made yet): the defaults, and the close makes it.
    if (errno == ENOENT) return FileRead{};
    return NotReadFor(errno);
  }
  if (!S_ISREG(info.st_mode)) return NotPlain(info.st_mode);
  if (static_cast<std::uint64_t>(info.st_size) > kLargestSettingsFile) return NotReadBecause(kTooLarge);
  // Without blocking, should something else have taken the name since.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead{} : NotReadFor(errno);
  FileRead result{FileRead::Read, {}, 0, {}};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return NotReadFor(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return NotPlain(info.st_mode);
  }
  // One byte more than the largest size tells a file that grew past it.
  result.bytes.resize(kLargestSettingsFile + 1);
  std::size_t got = 0;
  while (got < result.bytes.size()) {
    ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return NotReadFor(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > kLargestSettingsFile) return NotReadBecause(kTooLarge);
  result.bytes.resize(got);
  return result;
}

// The lines of the file, each with its own line end ("\n", "\r\n", or none for an unended last line).
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return lines;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string_view> SectionOf(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return Trim(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line (not a comment), or nothing.
std::optional<std::string_view> KeyOf(std::string_view line, std::string_view* value = nullptr) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
  std::size_t equals = t.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  if (value) *value = Trim(t.substr(equals + 1));
  return Trim(t.substr(0, equals));
}

// The values of the keys of one section, in the file's order; the first occurrence of a key counts.
// With `firstOnly`, only the first section of that name counts (the one the program writes).
Values SectionValues(const std::vector<std::string_view>& lines, std::string_view section, bool firstOnly = false) {
  Values values;
  bool inside = false, seen = false;
  for (std::string_view line : lines) {
    if (auto name = SectionOf(line)) {
      inside = SameName(*name, section) && !(firstOnly && seen);
      seen = seen || inside;
      continue;
    }
    std::string_view value;
    if (auto key = inside ? KeyOf(line, &value) : std::nullopt) values.emplace_back(*key, value);
  }
  return values;
}

// What "%d" reads from the text, or the default when the text holds no number.
int ReadNumber(const Values& values, const char* key, int fallback) {
  for (const auto& [k, v] : values) {
    if (!SameName(k, key)) continue;
    // The profile functions hand over at most 255 characters.
    std::optional<std::uint32_t> number = text::ScanInteger(v.substr(0, 255), text::Radix::Decimal);
    return number ? static_cast<int>(static_cast<std::int32_t>(*number)) : fallback;
  }
  return fallback;
}

bool IsSettingsKey(std::string_view key) {
  for (const char* k : kKeyNames)
    if (SameName(key, k)) return true;
  return false;
}

// The number n of a key "Filen" of the recent files' section, or 0.
int RecentNumber(std::string_view key) {
  const std::string_view prefix = kRecentKey;
  if (key.size() <= prefix.size() || key.size() > prefix.size() + 2 || !SameName(key.substr(0, prefix.size()), prefix))
    return 0;
  int n = 0;
  for (char c : key.substr(prefix.size())) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<std::string> ReadRecentFiles(const std::vector<std::string_view>& lines) {
  std::string byNumber[kMaxRecentFiles];
  // Only the section the program writes: the numbers it leaves out must not come from another one.
  for (const auto& [key, value] : SectionValues(lines, kRecentSection, true)) {
    const int n = RecentNumber(key);
    if (n >= 1 && n <= kMaxRecentFiles && byNumber[n - 1].empty())
      byNumber[n - 1] = UnescapeSettingsPath(std::string(value));
  }
  std::vector<std::string> files;
  for (const std::string& path : byNumber) {
    bool twice = false;
    for (const std::string& f : files) twice = twice || f == path;
    // Only full paths: a relative one would depend on where the program was started.
    if (!path.empty() && path.front() == '/' && !twice) files.push_back(path);
  }
  return files;
}

bool WriteOnce(const std::string& path, const std::string& contents, WriteFailure& failure, std::string& target) {
  SafeFile file;
  const bool written =
      file.Open(path, contents.size()) && file.Write(contents.data(), contents.size()) && file.Commit();
  failure = file.failure();
  target = file.target();
  return written;
}

// Writes the file whole or not at all, through a link (also one whose target does not exist yet) to
// its target, so that settings kept with other configuration elsewhere stay there.
bool WriteWhole(Program& program, const std::string& path, const std::string& contents) {
  WriteFailure failure;
  std::string target;
  if (WriteOnce(path, contents, failure, target)) return true;
  if (failure.stage == WriteFailure::Open && failure.error == ENOENT) {
    // The folder of the settings does not exist yet: it is made, and the write tried once more.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
    if (WriteOnce(path, contents, failure, target)) return true;
  }
  // Settings that were not kept would come back changed at the next start without a word.
  std::string text = text::Format("Unable to write %s!", {path});
  if (failure.error != 0) text += "\n" + SystemReason(failure.error);
  program.host.MessageBox(text, kSaveCaption, {MessageIcon::Warning, MessageButtons::Ok, true});
  return false;
}

// The file as it was with the program's own lines put in: the eleven keys right after the first
// "[Settings]" line, the recent files right after the first "[Recent Files]" line (a new such section
// follows the settings' section). Every other line stays as it was, byte for byte and in its place.
std::string MergeSettings(std::string_view old, const std::vector<std::string>& keys,
                          const std::vector<std::string>& recent) {
  const std::vector<std::string_view> lines = SplitLines(old);
  // Our lines end as the file's first line does, or will once it is given its line end (a file of one
  // unended line that ends in CR then ends in CR LF, and so does the next write).
  const std::string_view first = lines.empty() ? std::string_view() : lines.front();
  const bool crlf = first.ends_with("\r\n") || (!first.ends_with('\n') && first.ends_with('\r'));
  const std::string newline = crlf ? "\r\n" : "\n";
  std::string settingsBlock, recentBlock;
  for (const std::string& line : keys) settingsBlock += line + newline;
  for (const std::string& line : recent) recentBlock += line + newline;

  bool hasRecentSection = false;
  for (std::string_view line : lines)
    if (auto name = SectionOf(line)) hasRecentSection = hasRecentSection || SameName(*name, kRecentSection);

  std::string out;
  out.reserve(old.size() + settingsBlock.size() + recentBlock.size() + 64);
  // An unended last line gets its line end; one that ends in CR needs only the LF.
  auto endLine = [&] {
    if (!out.empty() && out.back() != '\n') out += out.back() == '\r' ? "\n" : newline;
  };
  auto newRecentSection = [&] {
    if (hasRecentSection || recentBlock.empty()) return;
    endLine();
    out += newline + "[" + kRecentSection + "]" + newline + recentBlock;
    hasRecentSection = true;
  };
  enum { Other, OurSettings, OurRecent } inside = Other;
  bool settingsSeen = false, recentSeen = false;
  for (std::string_view line : lines) {
    if (auto name = SectionOf(line)) {
      if (inside == OurSettings) newRecentSection();
      inside = Other;
      if (!settingsSeen && SameName(*name, kSection)) {
        settingsSeen = true;
        inside = OurSettings;
        out += line;
        endLine();
        out += settingsBlock;
      } else if (!recentSeen && SameName(*name, kRecentSection)) {
        recentSeen = true;
        inside = OurRecent;
        out += line;
        endLine();
        out += recentBlock;
      } else {
        out += line;
      }
      continue;
    }
    std::optional<std::string_view> key = KeyOf(line);
    if (key && inside == OurSettings && IsSettingsKey(*key)) continue;
    if (key && inside == OurRecent && RecentNumber(*key) != 0) continue;
    out += line;
  }
  if (inside == OurSettings) newRecentSection();
  if (!settingsSeen) {
    endLine();
    out += std::string("[") + kSection + "]" + newline + settingsBlock;
    newRecentSection();
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string EscapeSettingsPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < path.size();) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (std::size_t n = c >= 0x80 ? Utf8Length(path, i) : 0) {
      out.append(path, i, n);
      i += n;
      continue;
    }
    // Blanks at the ends would be trimmed away when the line is read.
    const bool edgeBlank = c == ' ' && (i == 0 || i + 1 == path.size());
    if (c < 0x20 || c == 0x7F || c == '%' || c >= 0x80 || edgeBlank) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out;
}

std::string UnescapeSettingsPath(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void ReadSettings(Program& program) {
  const std::string path = program.host.SettingsPath();
  FileRead file = ReadSettingsFile(path);
  Settings& s = program.settings;
  s = Settings();
  if (file.status == FileRead::NotRead) {
    s.notRead = file.reason;
    s.notReadError = file.error;
    program.host.MessageBox(text::Format("Unable to read %s!", {path}) + "\n" + file.reason +
                                "\nThe program starts with the default settings.",
                            kLoadCaption, {MessageIcon::Warning, MessageButtons::Ok, false});
  }
  const std::vector<std::string_view> lines = SplitLines(file.bytes);
  const Values values = SectionValues(lines, kSection);
  s.fontNumber = ReadNumber(values, kKeyNames[kFontNumber], 1);
  program.document.insertMode =
      ReadNumber(values, kKeyNames[kInsertMode], 0) != 0 ? InsertMode::Inserting : InsertMode::FixedLength;
  s.asciiMode = ReadNumber(values, kKeyNames[kAsciiMode], 0);
  s.currentBase = ReadNumber(values, kKeyNames[kBase], kHex);
  s.bytesSwapped = ReadNumber(values, kKeyNames[kByteSwapped], 1) != 0 ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
  s.decimalAddresses = ReadNumber(values, kKeyNames[kDecimalAddresses], 0);
  s.lineNumbers = ReadNumber(values, kKeyNames[kLineNumbers], 0);
  int widths[4];
  const int defaults[4] = {16, 12, 4, 10};
  for (int b = 0; b < 4; ++b) {
    widths[b] = ReadNumber(values, kKeyNames[kHexWidth + b], defaults[b]);
    // A width outside the layout's range would break every line computation.
    if (widths[b] < 1 || widths[b] > kMaxBytesPerLine) widths[b] = defaults[b];
  }
  if (s.currentBase < kHex || s.currentBase > kDecimal) s.currentBase = kHex;
  program.layouts = BuildBaseLayout(widths[0], widths[1], widths[2], widths[3]);
  s.recentFiles = ReadRecentFiles(lines);
}

void WriteSettings(Program& program) {
  const std::string path = program.host.SettingsPath();
  // A file that was not read, or is no longer one that can be, would lose what it holds: it stays.
  FileRead file;
  if (!program.settings.notRead.empty())
    file = FileRead{FileRead::NotRead, {}, program.settings.notReadError, program.settings.notRead};
  else
    file = ReadSettingsFile(path);
  if (file.status == FileRead::NotRead) {
    // A file the system keeps from us cannot be written either; one refused by the program is kept.
    std::string text = file.error != 0 ? text::Format("Unable to write %s!", {path}) + "\n" + file.reason
                                       : text::Format("The settings are not written to %s!", {path}) + "\n" +
                                             file.reason + "\nIt is left as it is.";
    program.host.MessageBox(text, kSaveCaption, {MessageIcon::Warning, MessageButtons::Ok, true});
    return;
  }

  const Settings& s = program.settings;
  const int numbers[kKeyCount] = {s.fontNumber,
                                  program.document.insertMode == InsertMode::Inserting ? 1 : 0,
                                  s.asciiMode,
                                  s.currentBase,
                                  s.bytesSwapped == ByteOrder::LittleEndian ? 1 : 0,
                                  s.decimalAddresses,
                                  s.lineNumbers,
                                  program.layouts[kHex].bytesPerLine,
                                  program.layouts[kOctal].bytesPerLine,
                                  program.layouts[kBinary].bytesPerLine,
                                  program.layouts[kDecimal].bytesPerLine};
  std::vector<std::string> keys, recent;
  for (int k = 0; k < kKeyCount; ++k)
    keys.push_back(std::string(kKeyNames[k]) + "=" + text::Format("%d", {static_cast<std::int32_t>(numbers[k])}));
  for (std::size_t i = 0; i < s.recentFiles.size() && i < kMaxRecentFiles; ++i)
    recent.push_back(kRecentKey + text::Format("%d", {static_cast<std::int32_t>(i + 1)}) + "=" +
                     EscapeSettingsPath(s.recentFiles[i]));

  const std::string contents = MergeSettings(file.bytes, keys, recent);
  // Nothing changed: the file is not touched at all.
  if (file.status == FileRead::Read && contents == file.bytes) return;
  WriteWhole(program, path, contents);
}

std::optional<std::string> SettingsValue(const std::string& path, const std::string& section, const std::string& key) {
  FileRead file = ReadSettingsFile(path);
  if (file.status != FileRead::Read) return std::nullopt;
  for (const auto& [k, v] : SectionValues(SplitLines(file.bytes), section))
    if (SameName(k, key)) return std::string(v);
  return std::nullopt;
}

}  // namespace tabulon
