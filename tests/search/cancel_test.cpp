// SPDX-License-Identifier: GPL-3.0-or-later
// The progress box of the search commands and its Cancel, with each command slowed through the seam
// of the long work so that the box shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "document/document.h"
#include "platform/long_work.h"
#include "resources/dialog_ids.h"
#include "search/engine.h"
#include "search/search.h"
#include "support/fixture.h"

namespace tabulon {
namespace {

using testing::BytesOf;
using testing::ProgramFixture;
using testing::ScriptedDialog;
using testing::SettingsText;

constexpr std::size_t kLong = 16u << 20;  // enough slices for the box to show and count a while

// While it lives, every slice of long work takes a while (longer than the box's step between counts, so
// that the count moves at every slice however fast the scan itself is), and the user presses Cancel in
// the box once it has shown its count three times.
class CancelOnceShown {
 public:
  explicit CancelOnceShown(testing::TestHost& host) : host_(host) {
    LongWork::SetSliceHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(110)); });
    host.onPump = [&host] {
      if (!host.progressBoxes.empty() && host.progressBoxes.back()->texts.size() >= 4)
        host.progressBoxes.back()->stopped = true;
    };
  }
  ~CancelOnceShown() {
    LongWork::SetSliceHook(nullptr);
    host_.onPump = nullptr;
  }
  CancelOnceShown(const CancelOnceShown&) = delete;
  CancelOnceShown& operator=(const CancelOnceShown&) = delete;

 private:
  testing::TestHost& host_;
};

// Everything a cancelled command must leave as it found it.
struct State {
  Bytes bytes;
  bool modified = false;
  std::uint64_t cursor = 0, selectionStart = 0, selectionEnd = 0;
  std::int64_t topLine = 0, cursorColumn = 0, cursorRow = 0;
  std::size_t steps = 0, applied = 0;
  std::size_t messages = 0;
  friend bool operator==(const State&, const State&) = default;
  friend std::ostream& operator<<(std::ostream& out, const State& s) {
    std::uint64_t sum = 0;
    for (std::uint8_t b : s.bytes) sum = sum * 31 + b;
    return out << s.bytes.size() << " bytes (sum " << sum << "), mod " << s.modified << ", cursor " << s.cursor
               << " at " << s.cursorColumn << "," << s.cursorRow << ", top " << s.topLine << ", selection "
               << s.selectionStart << "-" << s.selectionEnd << ", steps " << s.steps << "/" << s.applied
               << ", messages " << s.messages;
  }
};

State StateOf(const ProgramFixture& f) {
  const Program& p = f.program;
  return {f.Contents(),           p.document.modified, p.view.cursorOffset,   p.selection.start,
          p.selection.end,        p.view.topLine,      p.view.cursorColumn,   p.view.cursorRow,
          p.history.steps.size(), p.history.applied,   f.host.messages.size()};
}

// The count a box text shows: the number that begins its last line.
std::uint64_t CountOf(const std::string& text) {
  return std::stoull(text.substr(text.rfind('\n') + 1));
}

void Find(ProgramFixture& f, const std::string& text, int direction) {
  f.host.ExpectDialog("Find", [&](ScriptedDialog& d) {
    d.Type(ids::search::kFind, text);
    d.Click(direction);
    d.Ok();
  });
  SearchCommand(f.program);
}

void Replace(ProgramFixture& f, const std::string& text, const std::string& newText, int direction, bool prompt) {
  f.host.ExpectDialog("Replace", [&](ScriptedDialog& d) {
    d.Type(ids::search::kFind, text);
    d.Type(ids::search::kNewText, newText);
    d.Click(direction);
    if (d.Checked(ids::search::kPrompt) != prompt) d.Click(ids::search::kPrompt);
    d.Ok();
  });
  ReplaceCommand(f.program);
}

Bytes Repeated(const std::string& unit, std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(unit[i % unit.size()]);
  return bytes;
}

// Each command cancelled half way leaves the bytes, the Mod mark, the cursor, the window, the selection,
// and the undo history as they were, and says nothing; meanwhile its box showed the command's caption
// and a rising count. Search Next then goes on at full speed from where the cancelled search began.
TEST(SearchCancel, EachCommandCancelledLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string settings;
    const char* caption;
    const char* unit;
    std::function<void(ProgramFixture&)> before;  // run at full speed; its state is the one to keep
    std::function<void(ProgramFixture&)> command;
    std::uint64_t nextHit;  // where Search Next finds its hit afterwards (0: not tried)
  };
  Bytes needleAtEnd(kLong, 'x');
  std::copy_n("needle", 6, needleAtEnd.end() - 6);
  Bytes needleAtStart(kLong, 'x');
  std::copy_n("needle", 6, needleAtStart.begin() + 1);
  Bytes twoNeedles = needleAtEnd;
  std::copy_n("needle", 6, twoNeedles.begin() + 100);
  Bytes sparseA(kLong, 'x');
  for (std::size_t at = 0; at < kLong; at += 256u << 10) sparseA[at + 7] = 'A';
  const std::string fixed = SettingsText({{"Insert Mode", "0"}});
  const Case cases[] = {
      {"search forward",
       needleAtEnd,
       fixed,
       "Search",
       "bytes",
       {},
       [](ProgramFixture& f) { Find(f, "needle", ids::search::kForward); },
       kLong - 6},
      {"search backward",
       needleAtStart,
       fixed,
       "Search",
       "bytes",
       {},
       [](ProgramFixture& f) { Find(f, "needle", ids::search::kBackward); },
       1},
      {"Search Next", twoNeedles, fixed, "Search", "bytes",
       [](ProgramFixture& f) { Find(f, "needle", ids::search::kForward); },
       [](ProgramFixture& f) { f.host.Command(Command::SearchNext); }, kLong - 6},
      {"replace-all",
       Repeated("ab", kLong),
       fixed,
       "Search & Replace",
       "hits",
       {},
       [](ProgramFixture& f) { Replace(f, "ab", "cd", ids::search::kForward, false); },
       0},
      {"replace-all backward",
       Repeated("ab", kLong),
       fixed,
       "Search & Replace",
       "hits",
       {},
       [](ProgramFixture& f) { Replace(f, "ab", "cd", ids::search::kBackward, false); },
       0},
      // Each new A is a hit again: the run is made hit by hit, and all of them are taken back.
      {"replace-all hit by hit",
       sparseA,
       testing::kInsertModeOn,
       "Search & Replace",
       "hits",
       {},
       [](ProgramFixture& f) { Replace(f, "A", "AA", ids::search::kForward, false); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture f;
    f.Start(c.bytes, c.settings);
    f.program.view.cursorOffset = 5;
    f.program.selection = {3, 9};
    if (c.before) c.before(f);
    const State before = StateOf(f);
    {
      CancelOnceShown cancel(f.host);
      c.command(f);
    }
    EXPECT_EQ(StateOf(f), before);
    EXPECT_EQ(f.host.messages.size(), before.messages) << "a cancelled command says nothing";
    EXPECT_FALSE(f.host.waiting);
    ASSERT_EQ(f.host.progressBoxes.size(), 1u);
    const testing::ProgressRecord& box = *f.host.progressBoxes[0];
    EXPECT_FALSE(box.open);
    EXPECT_EQ(box.caption, c.caption);
    ASSERT_GE(box.texts.size(), 4u);
    EXPECT_NE(box.texts.back().find(c.unit), std::string::npos) << box.texts.back();
    EXPECT_GT(CountOf(box.texts.back()), CountOf(box.texts[0])) << box.texts[0] << " / " << box.texts.back();
    if (c.nextHit != 0) {
      f.host.Command(Command::SearchNext);
      EXPECT_EQ(f.program.view.cursorOffset, c.nextHit);
      EXPECT_TRUE(f.host.messages.empty());
    }
  }
}

// Replace-all over a million hits builds its change in slices after it has found them, its box going on
// with the hits made of all those found. Cancel there leaves everything as it was, and the run made
// again takes every hit; left alone, the count rises to the end.
TEST(SearchCancel, AReplaceAllCancelledWhileItBuildsItsChangeLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    const char* unit;  // the document, repeated
    const char* replacement;
    int direction;
    const char* replacedUnit;
    bool cancel;
  };
  const Case cases[] = {
      {"rows end to end", "ab", "cd", ids::search::kForward, "cd", true},
      {"hits apart, shorter, backward", "abx", "c", ids::search::kBackward, "cx", true},
      {"left alone", "abx", "", ids::search::kForward, "x", false},
  };
  constexpr std::size_t kHits = 1'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string unit = c.unit;
    ProgramFixture f;
    f.Start(Repeated(unit, kHits * unit.size()), testing::kInsertModeOn);
    f.program.view.cursorOffset = 5;
    f.program.selection = {3, 9};
    const State before = StateOf(f);
    const std::string total = " of " + std::to_string(kHits) + " hits";
    LongWork::SetSliceHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
    std::uint64_t countAtCancel = 0;
    if (c.cancel) {
      f.host.onPump = [&] {
        if (f.host.progressBoxes.empty()) return;
        testing::ProgressRecord& box = *f.host.progressBoxes.back();
        const std::string& text = box.texts.back();
        if (!box.stopped && text.find(total) != std::string::npos && CountOf(text) > 0) {
          countAtCancel = CountOf(text);
          box.stopped = true;
        }
      };
    }
    Replace(f, "ab", c.replacement, c.direction, false);
    LongWork::SetSliceHook(nullptr);
    f.host.onPump = nullptr;
    ASSERT_EQ(f.host.progressBoxes.size(), 1u);
    const testing::ProgressRecord& box = *f.host.progressBoxes[0];
    EXPECT_EQ(box.caption, "Search & Replace");
    EXPECT_FALSE(box.open);
    std::vector<std::uint64_t> made;
    for (const std::string& text : box.texts)
      if (text.find(total) != std::string::npos) made.push_back(CountOf(text));
    ASSERT_GE(made.size(), c.cancel ? 1u : 2u);
    EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
    EXPECT_LE(made.back(), kHits);
    const Bytes replaced = Repeated(c.replacedUnit, kHits * std::strlen(c.replacedUnit));
    if (!c.cancel) {
      EXPECT_GT(made.back(), 0u);
      EXPECT_EQ(f.Contents(), replaced);
      EXPECT_TRUE(f.host.messages.empty());
      continue;
    }
    EXPECT_GT(countAtCancel, 0u);
    EXPECT_LT(countAtCancel, kHits);
    EXPECT_TRUE(box.cancelling);
    EXPECT_EQ(StateOf(f), before);
    EXPECT_FALSE(f.host.waiting);
    // The same run again, at full speed.
    f.host.Command(Command::SearchNext);
    EXPECT_EQ(f.Contents(), replaced);
    EXPECT_TRUE(f.program.document.modified);
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_EQ(f.program.history.steps.size(), 1u);
  }
}

// The prompted run waits on the user between hits; Cancel in the box of a long scan after them stops
// the run as Cancel at a prompt does: the replacements the user agreed to stay, the cursor stays on the
// last hit, and Search Next scans that stretch again.
TEST(SearchCancel, APromptedRunCancelledInItsScanKeepsWhatTheUserAgreedTo) {
  ProgramFixture f;
  Bytes bytes(kLong, 'x');
  bytes[10] = 'Q';
  bytes[kLong - 1] = 'Q';
  f.Start(bytes, SettingsText({{"Insert Mode", "0"}}));
  f.host.answers = {kAnswerYes};
  {
    CancelOnceShown cancel(f.host);
    Replace(f, "Q", "R", ids::search::kForward, true);
  }
  Bytes expected = bytes;
  expected[10] = 'R';
  EXPECT_EQ(f.Contents(), expected);
  EXPECT_EQ(f.program.view.cursorOffset, 10u);
  EXPECT_TRUE(f.program.document.modified);
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, "Replace?");
  ASSERT_EQ(f.host.progressBoxes.size(), 1u);
  EXPECT_EQ(f.host.progressBoxes[0]->caption, "Search & Replace");

  // At full speed: the next hit, asked about.
  f.host.answers = {kAnswerYes};
  f.host.Command(Command::SearchNext);
  expected[kLong - 1] = 'R';
  EXPECT_EQ(f.Contents(), expected);
  EXPECT_EQ(f.program.view.cursorOffset, kLong - 1);
  EXPECT_EQ(f.host.messages.size(), 2u);
}

}  // namespace
}  // namespace tabulon
