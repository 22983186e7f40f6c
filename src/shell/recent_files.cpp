// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/recent_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "resources/menu.h"
#include "shell/file_commands.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"

namespace tabulon {
namespace {

// Characters of the path an item shows at most.
constexpr std::size_t kLabelLength = 60;

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The full path of a file as it was named: from the current folder when relative, without "." and
// repeated '/'. A ".." stays: a link before it may lead elsewhere than the text suggests.
std::string FullPath(const std::string& path) {
  std::string full = path;
  if (path.empty() || path.front() != '/') {
    char* folder = ::getcwd(nullptr, 0);
    if (!folder) return {};
    full = std::string(folder) + "/" + path;
    std::free(folder);
  }
  std::string clean;
  for (const std::string& part : Components(full))
    if (!part.empty() && part != ".") clean += "/" + part;
  return clean.empty() ? "/" : clean;
}

// The path in at most kLabelLength characters: its first folder, "...", and as many of its last parts
// as fit, the name at least (itself shortened in its middle when even it is too long).
std::u32string Shortened(const std::u32string& path) {
  if (path.size() <= kLabelLength) return path;
  const std::u32string gap = U"...";
  std::size_t cut = path.find(U'/', path.size() > 1 ? 1 : 0);  // after the first folder ("~" or "/home")
  std::size_t lastSlash = path.rfind(U'/');
  if (cut == std::u32string::npos || lastSlash == std::u32string::npos || cut >= lastSlash) cut = 0;
  const std::u32string head = path.substr(0, cut + 1);
  std::size_t tailStart = lastSlash + 1;
  // Earlier parts join the name while they fit.
  while (tailStart > cut + 1) {
    std::size_t previous = path.rfind(U'/', tailStart - 2);
    if (previous == std::u32string::npos || previous < cut) break;
    if (head.size() + gap.size() + 1 + (path.size() - previous - 1) > kLabelLength) break;
    tailStart = previous + 1;
  }
  std::u32string shown = head + gap + U"/" + path.substr(tailStart);
  if (shown.size() <= kLabelLength) return shown;
  // The name alone is too long: its start and its end, around the gap.
  const std::u32string name = path.substr(lastSlash + 1);
  const std::size_t keep = kLabelLength > gap.size() ? kLabelLength - gap.size() : 0;
  return name.substr(0, keep - keep / 2) + gap + name.substr(name.size() - keep / 2);
}

void DropRecentFile(Program& program, const std::string& path) {
  std::vector<std::string>& files = program.settings.recentFiles;
  std::erase(files, path);
}

}  // namespace

std::string RecentFileLabel(int index, const std::string& path, const std::string& home) {
  std::string shown = path;
  std::string folder = home;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.size() > 1 && shown.size() > folder.size() && shown.compare(0, folder.size(), folder) == 0 &&
      shown[folder.size()] == '/')
    shown = "~" + shown.substr(folder.size());
  std::u32string points = text::Utf8ToCodePoints(shown);
  for (char32_t& c : points)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U'?';
  std::string label;
  for (char c : text::CodePointsToUtf8(Shortened(points))) {
    label += c;
    if (c == '&') label += '&';  // a '&' of the path is no mnemonic
  }
  const std::string number = index + 1 < 10 ? "&" + text::Format("%d", {static_cast<std::int32_t>(index + 1)}) : "1&0";
  return number + " " + label;
}

void RememberRecentFile(Program& program, const std::string& path) {
  const std::string full = FullPath(path);
  if (full.empty()) return;
  std::vector<std::string>& files = program.settings.recentFiles;
  std::erase(files, full);
  files.insert(files.begin(), full);
  if (files.size() > static_cast<std::size_t>(kMaxRecentFiles)) files.resize(kMaxRecentFiles);
  ShowRecentFiles(program);
}

void ShowRecentFiles(Program& program) {
  const std::vector<std::string>& files = program.settings.recentFiles;
  const char* home = std::getenv("HOME");
  for (int i = 0; i < kMaxRecentFiles; ++i) {
    const auto at = static_cast<std::size_t>(i);
    program.host.SetMenuItemText(resources::RecentFileCommand(i),
                                 at < files.size() ? RecentFileLabel(i, files[at], home ? home : "") : "");
  }
  program.host.EnableMenuItem(Command::ClearRecentFiles, !files.empty());
}

void OpenRecentCommand(Program& program, int index) {
  const std::vector<std::string>& files = program.settings.recentFiles;
  if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return;
  const std::string path = files[static_cast<std::size_t>(index)];
  if (OpenFileCommand(program, path) != OpenOutcome::Failed) return;
  // The load has said why; a file that is no longer there leaves the list. One that is there but could
  // not be read (no permission, say) stays for another time.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    DropRecentFile(program, path);
    ShowRecentFiles(program);
  }
}

void ClearRecentFilesCommand(Program& program) {
  program.settings.recentFiles.clear();
  ShowRecentFiles(program);
}

}  // namespace tabulon
