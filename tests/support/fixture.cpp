// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "document/files.h"
#include "document/spans.h"
#include "shell/load_file.h"

namespace tabulon::testing {

// Reads and writes whole files for the tests and brings a program to a known state. `Start` goes
// through the program's own start with a window and posted messages, while `Hold` only loads a
// document. Files are handled in binary mode, so line ends and zero bytes stay as given. A file
// that cannot be opened reads as empty.
Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::string SettingsText(std::initializer_list<std::pair<std::string, std::string>> keys) {
  std::string s = "[Settings]\r\n";
  for (const auto& [k, v] : keys) s += k + "=" + v + "\r\n";
  return s;
}

void ProgramFixture::Start(const Bytes& bytes, const std::string& settings, const std::string& fileName) {
  filePath = host.Path(fileName);
  WriteFileBytes(filePath, bytes);
  // An empty text writes nothing, so a settings file the test has put there itself stays.
  if (!settings.empty()) WriteFileText(host.SettingsPath(), settings);
  // A failed assertion here returns from `Start` only; the calling test goes on.
  ASSERT_TRUE(StartProgram(program, window, {filePath}));
  host.Pump();
}

Bytes DocumentBytes(const Program& program) {
  const Document& d = program.document;
  // Sized first, because `ReadBytes` fills the room it is given.
  Bytes bytes(static_cast<std::size_t>(d.size));
  ReadBytes(d, 0, bytes);
  return bytes;
}

void LoadedDocument::Hold(const Bytes& bytes) {
  std::string path = host.Path("held.bin");
  WriteFileBytes(path, bytes);
  ASSERT_TRUE(LoadDocument(program, path));
  program.document.path = path;
}

Bytes ProgramFixture::Contents() const {
  return DocumentBytes(program);
}

}  // namespace tabulon::testing
