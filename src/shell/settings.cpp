#include "shell/settings.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/safe_file.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

constexpr const char* kSection = "Settings";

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

std::string Trim(const std::string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
  return s.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section name of a "[name]" line, or nothing.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
  return Trim(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line (not a comment), or nothing.
std::optional<std::string> KeyOf(const std::string& line, std::string* value = nullptr) {
  std::string t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
  std::size_t equals = t.find('=');
  if (equals == std::string::npos) return std::nullopt;
  if (value) *value = Trim(t.substr(equals + 1));
  return Trim(t.substr(0, equals));
}

// The values of the keys of one section; the first occurrence of a key counts.
std::vector<std::pair<std::string, std::string>> SectionValues(const std::vector<std::string>& lines,
                                                               const std::string& section) {
  std::vector<std::pair<std::string, std::string>> values;
  bool inside = false;
  for (const std::string& line : lines) {
    if (auto name = SectionOf(line)) {
      inside = SameName(*name, section);
      continue;
    }
    std::string value;
    if (auto key = inside ? KeyOf(line, &value) : std::nullopt) values.emplace_back(*key, value);
  }
  return values;
}

// What "%d" reads from the text, or the default when the text holds no number.
int ReadNumber(const std::vector<std::pair<std::string, std::string>>& values, const char* key, int fallback) {
  for (const auto& [k, v] : values) {
    if (!SameName(k, key)) continue;
    // The profile functions hand over at most 255 characters.
    std::optional<std::uint32_t> number = text::ScanInteger(std::string_view(v).substr(0, 255), text::Radix::Decimal);
    return number ? static_cast<int>(static_cast<std::int32_t>(*number)) : fallback;
  }
  return fallback;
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
  program.host.MessageBox(text, "Tabulon Save Settings", {MessageIcon::Warning, MessageButtons::Ok, true});
  return false;
}

}  // namespace

void ReadSettings(Program& program) {
  std::vector<std::string> lines = ReadLines(program.host.SettingsPath());
  auto values = SectionValues(lines, kSection);
  Settings& s = program.settings;
  s = Settings();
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
}

void WriteSettings(Program& program) {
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
  std::string ours = std::string("[") + kSection + "]\n";
  for (int k = 0; k < kKeyCount; ++k)
    ours += std::string(kKeyNames[k]) + "=" + text::Format("%d", {static_cast<std::int32_t>(numbers[k])}) + "\n";

  // Everything else in the file stays: other sections as they were, and keys of our section that are
  // not ours after our eleven.
  const std::string path = program.host.SettingsPath();
  std::vector<std::string> lines = ReadLines(path);
  std::string before, after, extra;
  bool inside = false, seen = false;
  for (const std::string& line : lines) {
    if (auto name = SectionOf(line)) {
      inside = SameName(*name, kSection) && !seen;
      if (inside) {
        seen = true;
        continue;
      }
    }
    if (inside) {
      auto key = KeyOf(line);
      bool isOurs = false;
      if (key)
        for (const char* k : kKeyNames) isOurs = isOurs || SameName(*key, k);
      if (!isOurs && !Trim(line).empty()) extra += line + "\n";
      continue;
    }
    (seen ? after : before) += line + "\n";
  }
  std::string contents = before + ours + extra;
  if (!after.empty()) contents += after;
  WriteWhole(program, path, contents);
}

}  // namespace tabulon
