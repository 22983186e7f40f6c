// SPDX-License-Identifier: GPL-3.0-or-later
// A whole program on the test host, started on a file as a user would start it.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "shell/main_window.h"
#include "state/program.h"
#include "support/test_host.h"

namespace tabulon::testing {

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
// The bytes of a text, for tables of cases: Text("AB") is 41 42.
Bytes BytesOf(const std::string& text);
// A settings file with section "Settings" and these keys.
std::string SettingsText(std::initializer_list<std::pair<std::string, std::string>> keys);
// The settings of a program whose edits may change the length of the file: "Insert Mode" on.
inline const std::string kInsertModeOn = SettingsText({{"Insert Mode", "1"}});

// While it lives, files cannot grow beyond a size: writes past it fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

// The document's bytes as they stand.
Bytes DocumentBytes(const Program& program);

// A program without a window, for the document's own operations.
class LoadedDocument : public ::testing::Test {
 protected:
  TestHost host;
  Program program{host};

  // A document holding exactly these bytes, loaded from a file of the host's folder as a load leaves it;
  // its path is that file.
  void Hold(const Bytes& bytes);
  Bytes Contents() const { return DocumentBytes(program); }
};

class ProgramFixture {
 public:
  TestHost host;
  Program program{host};
  MainWindow window{program};
  std::string filePath;

  // Writes the bytes to a file in the host's folder (and the settings text, when given, to
  // Tabulon.ini), starts the program on it and runs the posted messages. The start must succeed.
  void Start(const Bytes& bytes, const std::string& settings = "", const std::string& fileName = "test.bin");
  // The document's bytes as they stand.
  Bytes Contents() const;
};

}  // namespace tabulon::testing
