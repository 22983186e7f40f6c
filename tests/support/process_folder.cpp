// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/process_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace tabulon::testing {
namespace {

struct Made {
  pid_t pid = 0;
  std::string stem;
  std::string folder;
};

// Ours only when it is a folder of this user's, not a link someone put in its place.
bool IsOwnFolder(const std::string& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

std::string ProcessFolderName(const std::string& stem) {
  // A forked child inherits the parent's record: it makes a folder of its own.
  static std::vector<Made> made;
  for (const Made& m : made)
    if (m.pid == ::getpid() && m.stem == stem) return m.folder;
  char number[16];
  std::snprintf(number, sizeof number, "%010ld", static_cast<long>(::getpid()));
  std::string name = (std::filesystem::temp_directory_path() / (stem + "-" + number + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) return {};
  made.push_back({::getpid(), stem, name});
  return name;
}

void MoveToProcessFolder(TestHost& host, const std::string& stem) {
  namespace fs = std::filesystem;
  const std::string folder = ProcessFolderName(stem);
  if (folder.empty()) return;
  // The host of an earlier input removed it: it is made again, only where nobody else has the name.
  if (!fs::exists(fs::symlink_status(folder)) && ::mkdir(folder.c_str(), 0700) != 0) return;
  if (!IsOwnFolder(folder)) return;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry.path(), error);
  // An empty folder is replaced by the rename in one step.
  fs::rename(host.directory, folder, error);
  if (!error) host.directory = folder;
}

}  // namespace tabulon::testing
