// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/process_folder.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tabulon::testing {

std::string ProcessFolderName(const std::string& stem, pid_t pid) {
  char number[16];
  std::snprintf(number, sizeof number, "%010ld", static_cast<long>(pid));
  return (std::filesystem::temp_directory_path() / (stem + "-" + number)).string();
}

void MoveToProcessFolder(TestHost& host, const std::string& stem) {
  namespace fs = std::filesystem;
  const std::string folder = ProcessFolderName(stem, getpid());
  std::error_code error;
  fs::remove_all(folder, error);
  fs::rename(host.directory, folder, error);
  if (!error) host.directory = folder;
}

}  // namespace tabulon::testing
