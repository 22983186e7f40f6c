// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of save under the progress box: it comes up once the save has run a while, counts the
// bytes, and its Cancel leaves the file on disk, the folder, the document and the command that asked
// for the save as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "platform/long_work.h"
#include "shell/file_commands.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 12 << 20;

Bytes Original() {
  Bytes bytes(kSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 16));
  return bytes;
}

// Each slice of a save takes a while, as on a slow disk, so that the box comes up.
class SlowSlices {
 public:
  SlowSlices() {
    LongWork::SetSliceHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  }
  ~SlowSlices() { LongWork::SetSliceHook(nullptr); }
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The count of a box's text "<what>\n<done> of <total> bytes".
std::pair<std::uint64_t, std::uint64_t> Count(const std::string& text) {
  unsigned long long done = 0, total = 0;
  const std::size_t line = text.find('\n');
  if (line == std::string::npos || std::sscanf(text.c_str() + line + 1, "%llu of %llu bytes", &done, &total) != 2)
    ADD_FAILURE() << "no count in \"" << text << "\"";
  return {done, total};
}

struct SaveCase {
  const char* name;
  // The edit before the save, as the user makes it.
  std::function<void(ProgramFixture&)> edit;
  std::function<void(ProgramFixture&)> save;
  const char* caption;
  const char* what;  // the box's first line, before the path of the file written
  const char* file;  // the file written, in the host's folder
  std::uint64_t total;
};

void InsertOne(ProgramFixture& f) {
  const std::uint8_t byte = 0x7F;
  ASSERT_TRUE(InsertBytes(f.program, 0, 1, &byte));
}

void WriteOver(ProgramFixture& f) {
  const Bytes typed(10 << 20, 0xEE);
  WriteBytes(f.program, 4096, typed);
}

class SaveCancelled : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveCancelled, LeavesTheFileTheFolderAndTheDocumentAsTheyWere) {
  const SaveCase& c = GetParam();
  ProgramFixture f;
  f.Start(Original(), kInsertModeOn);
  if (std::string(c.name) == "SaveInPlaceOfAFileWithASecondName") fs::create_hard_link(f.filePath, f.host.Path("link"));
  c.edit(f);
  f.program.selection = {100, 100 + (10 << 20) - 1};
  f.program.view.cursorOffset = 77;
  const Bytes edited = f.Contents();
  const std::vector<std::string> names = Names(f.host.directory);
  const std::string title = f.host.title;
  // The user presses Cancel once the box has shown two counts.
  f.host.onPump = [&f] {
    if (!f.host.progressBoxes.empty() && f.host.progressBoxes.back()->texts.size() >= 3)
      f.host.progressBoxes.back()->stopped = true;
  };
  {
    SlowSlices slow;
    c.save(f);
  }
  f.host.onPump = nullptr;

  ASSERT_EQ(f.host.progressBoxes.size(), 1u);
  const ProgressRecord& box = *f.host.progressBoxes[0];
  EXPECT_EQ(box.caption, c.caption);
  EXPECT_FALSE(box.open);
  ASSERT_GE(box.texts.size(), 3u);
  EXPECT_EQ(box.texts[0].substr(0, box.texts[0].find('\n')), c.what + f.host.Path(c.file));
  std::uint64_t previous = 0;
  for (const std::string& text : box.texts) {
    const auto [done, total] = Count(text);
    EXPECT_EQ(total, c.total) << text;
    EXPECT_GE(done, previous) << text;
    EXPECT_LT(done, total) << text;
    previous = done;
  }
  EXPECT_GT(previous, 0u);

  EXPECT_EQ(ReadFileBytes(f.filePath), Original()) << "the file is as before";
  EXPECT_EQ(Names(f.host.directory), names) << "no temporary, copy or new file stays";
  EXPECT_EQ(f.Contents(), edited);
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(f.program.document.path, f.filePath);
  EXPECT_EQ(f.host.title, title);
  EXPECT_EQ(f.program.selection.start, 100u);
  EXPECT_EQ(f.program.selection.end, 100u + (10 << 20) - 1);
  EXPECT_EQ(f.program.view.cursorOffset, 77u);
  // Nothing is said of a save the user stopped, beyond the question that asked for it.
  for (const MessageRecord& message : f.host.messages)
    EXPECT_NE(message.text.find("Do you wish to save?"), std::string::npos) << message.text;
  // The history is as before: the edit is still the one step to take back.
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), Original());

  // Without Cancel the same save goes through.
  f.host.Command(Command::Redo);
  f.program.selection = {100, 100 + (10 << 20) - 1};
  c.save(f);
  const bool selection = c.caption == std::string("Tabulon Save Selection");
  EXPECT_EQ(ReadFileBytes(f.host.Path(c.file)),
            selection ? Bytes(edited.begin() + 100, edited.begin() + 100 + (10 << 20)) : edited);
}

const SaveCase kSaves[] = {
    {"SaveOfALongerDocument", InsertOne, [](ProgramFixture& f) { f.host.Command(Command::Save); }, "Tabulon Save File",
     "Saving ", "test.bin", kSize + 1},
    {"SaveOfBytesWrittenOver", WriteOver, [](ProgramFixture& f) { f.host.Command(Command::Save); }, "Tabulon Save File",
     "Saving ", "test.bin", 10 << 20},
    {"SaveInPlaceOfAFileWithASecondName", InsertOne, [](ProgramFixture& f) { f.host.Command(Command::Save); },
     "Tabulon Save File", "Saving ", "test.bin", kSize + 1},
    {"SaveAs", InsertOne,
     [](ProgramFixture& f) {
       f.host.saveChoices.push_back(FileChoice{f.host.Path("out.bin"), "out.bin"});
       f.host.Command(Command::SaveAs);
     },
     "Tabulon Save File", "Saving ", "out.bin", kSize + 1},
    {"SaveSelection", InsertOne,
     [](ProgramFixture& f) {
       f.host.saveChoices.push_back(FileChoice{f.host.Path("out.bin"), "out.bin"});
       f.host.Command(Command::SaveSelection);
     },
     "Tabulon Save Selection", "Saving the selection to ", "out.bin", 10 << 20},
};

INSTANTIATE_TEST_SUITE_P(EverySave, SaveCancelled, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

// Yes to the question before New, Open or the close, then Cancel in the save's box: the command stops
// as if the question had been answered Cancel.
TEST(SaveQuestionCancelled, StopsTheCommandThatAsked) {
  struct Case {
    const char* name;
    std::function<bool(ProgramFixture&)> run;  // true when the command went on
  } cases[] = {
      {"New",
       [](ProgramFixture& f) {
         NewCommand(f.program);
         return f.program.document.path != f.filePath;
       }},
      {"Open",
       [](ProgramFixture& f) {
         f.host.openChoices.push_back(FileChoice{f.host.Path("other.bin"), "other.bin"});
         OpenCommand(f.program);
         const bool opened = f.host.openChoices.empty();
         f.host.openChoices.clear();
         return opened;
       }},
      {"Close", [](ProgramFixture& f) { return f.host.CloseWindow(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture f;
    f.Start(Original(), kInsertModeOn);
    WriteFileBytes(f.host.Path("other.bin"), BytesOf("other"));
    InsertOne(f);
    const Bytes edited = f.Contents();
    const std::string title = f.host.title;
    const std::vector<std::string> names = Names(f.host.directory);
    f.host.answers = {kAnswerYes};
    f.host.onPump = [&f] {
      if (!f.host.progressBoxes.empty()) f.host.progressBoxes.back()->stopped = true;
    };
    bool wentOn;
    {
      SlowSlices slow;
      wentOn = c.run(f);
    }
    f.host.onPump = nullptr;
    EXPECT_FALSE(wentOn);
    ASSERT_EQ(f.host.progressBoxes.size(), 1u);
    EXPECT_EQ(f.host.progressBoxes[0]->caption, "Tabulon Save File");
    ASSERT_EQ(f.host.messages.size(), 1u) << "the question only";
    EXPECT_EQ(f.Contents(), edited);
    EXPECT_TRUE(f.program.document.modified);
    EXPECT_EQ(f.host.title, title);
    EXPECT_EQ(ReadFileBytes(f.filePath), Original());
    EXPECT_EQ(Names(f.host.directory), names);
  }
}

}  // namespace
}  // namespace tabulon::testing
