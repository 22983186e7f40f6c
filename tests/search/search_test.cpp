// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/document.h"
#include "resources/dialog_ids.h"
#include "support/faults.h"
#include "support/fixture.h"
#include "text/codepage.h"

namespace tabulon {
namespace {

using testing::BytesOf;
using testing::FailingGrowth;
using testing::kInsertModeOn;
using testing::MessageRecord;
using testing::ProgramFixture;
using testing::ScriptedDialog;
using testing::SettingsText;

// The tests drive the search and replace commands through their dialogs and check document bytes,
// cursor, messages and remembered options. A script for the dialog is queued on the host first;
// the command then plays it and goes to the first hit, and SearchNext carries on from state kept
// in the program. A replace without the prompt works through its hits in one go, while one with
// the prompt takes its replies from host.answers. Table tests build a fresh ProgramFixture for
// each case, because options, messages and search position would otherwise carry over.
const std::string kFixedLength = SettingsText({{"Insert Mode", "0"}});
// Compared in full, line break included, both when the Replace dialog refuses its texts and when
// Search Next refuses a pending replacement.
const char kFixedRefusal[] = "Length of search text must equal length\nof replace text in FIXED length files!";

using Script = std::function<void(ScriptedDialog&)>;

// Holds one program and its host for the whole test, so a second Find or FindAndReplace meets the
// options the first one stored. Several tests rely on that, while others need a new ProgramFixture
// instead.
class Search : public ::testing::Test, public ProgramFixture {
 protected:
  // Confirms the Search dialog with the text after the script has set the other controls.
  void Find(const std::string& text, const Script& more = {}) {
    // The script has to be queued before the command runs, since the command opens the dialog. It
    // captures the arguments by reference, which holds because the dialog is played before this
    // method returns.
    host.ExpectDialog("Find", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, text);
      // An empty std::function throws when called, so the default argument has to be tested first.
      if (more) more(d);
      d.Ok();
    });
    SearchCommand(program);
  }
  void FindAndReplace(const std::string& text, const std::string& newText, bool prompt, const Script& more = {}) {
    host.ExpectDialog("Replace", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, text);
      d.Type(ids::search::kNewText, newText);
      // A click toggles the box, and the dialog opens with the remembered state, so it is clicked
      // only when that state differs from the wanted one. A script in more that clicks it again
      // turns it back.
      if (d.Checked(ids::search::kPrompt) != prompt) d.Click(ids::search::kPrompt);
      if (more) more(d);
      d.Ok();
    });
    ReplaceCommand(program);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const MessageRecord& m : host.messages) texts.push_back(m.text);
    return texts;
  }
  bool LastIsNotFound() const {
    // Calling back() on an empty vector is undefined, so a run without messages has to leave here.
    if (host.messages.empty()) return false;
    const MessageRecord& m = host.messages.back();
    return m.text == "Not Found!" && m.caption == "Search" && m.style.icon == MessageIcon::Warning &&
           m.style.buttons == MessageButtons::Ok;
  }
  // Every hit of the run that the dialog started and the Search Next that follow, up to "Not Found!".
  std::vector<std::uint32_t> HitsUntilNotFound() {
    std::vector<std::uint32_t> hits;
    // The cursor is read before each step, so the first entry is the hit of the dialog itself. A
    // message of any kind ends the loop, and the limit of 200 turns an endless search into a
    // failure. Messages must be empty on entry, or no hit is collected.
    for (int i = 0; i < 200 && host.messages.empty(); ++i) {
      hits.push_back(program.view.cursorOffset);
      SearchNext(program);
    }
    // The loop stops at whatever message comes first, so these checks make sure that it was the
    // expected one and that it came once.
    EXPECT_TRUE(LastIsNotFound());
    EXPECT_EQ(host.messages.size(), 1u);
    return hits;
  }
};

// Both ends of a selection belong to it, and a hit must lie inside it completely. With 10 to 20
// selected, a hit at 17 covers 17 to 20 and counts, while one at 18 would need byte 21 and does
// not. From the cursor, a backward search at 43 still takes the hit covering 40 to 43, but at 42
// it goes on to the one at 0.
TEST_F(Search, RangeOfEachDirectionOriginAndScope) {
  struct Case {
    const char* name;
    int direction, origin, scope;
    std::uint32_t cursor, selStart, selEnd;
    std::vector<std::uint32_t> placed;  // where "WXYZ" stands in 100 zero bytes
    std::vector<std::uint32_t> hits;
  };
  const Case cases[] = {
      {"forward whole file",
       ids::search::kForward,
       ids::search::kEntireScope,
       ids::search::kGlobal,
       50,
       0,
       0,
       {0, 40, 96},
       {0, 40, 96}},
      {"backward whole file",
       ids::search::kBackward,
       ids::search::kEntireScope,
       ids::search::kGlobal,
       50,
       0,
       0,
       {0, 40, 96},
       {96, 40, 0}},
      {"forward from cursor",
       ids::search::kForward,
       ids::search::kFromCursor,
       ids::search::kGlobal,
       40,
       0,
       0,
       {0, 40, 96},
       {40, 96}},
      {"forward from cursor one past",
       ids::search::kForward,
       ids::search::kFromCursor,
       ids::search::kGlobal,
       41,
       0,
       0,
       {0, 40, 96},
       {96}},
      // Backward from the cursor the first window ends on the cursor byte.
      {"backward from cursor",
       ids::search::kBackward,
       ids::search::kFromCursor,
       ids::search::kGlobal,
       43,
       0,
       0,
       {0, 40, 96},
       {40, 0}},
      {"backward from cursor short",
       ids::search::kBackward,
       ids::search::kFromCursor,
       ids::search::kGlobal,
       42,
       0,
       0,
       {0, 40, 96},
       {0}},
      {"backward selected",
       ids::search::kBackward,
       ids::search::kEntireScope,
       ids::search::kSelected,
       0,
       10,
       20,
       {6, 10, 17, 50},
       {17, 10}},
      {"backward selected, window past the end",
       ids::search::kBackward,
       ids::search::kEntireScope,
       ids::search::kSelected,
       0,
       10,
       20,
       {18},
       {}},
      {"forward selected",
       ids::search::kForward,
       ids::search::kEntireScope,
       ids::search::kSelected,
       0,
       10,
       20,
       {9, 10, 17, 50},
       {10, 17}},
      {"forward selected, window past the end",
       ids::search::kForward,
       ids::search::kEntireScope,
       ids::search::kSelected,
       0,
       10,
       20,
       {18},
       {}},
      {"forward from cursor beyond the selection",
       ids::search::kForward,
       ids::search::kFromCursor,
       ids::search::kSelected,
       30,
       10,
       20,
       {10, 14},
       {}},
      {"forward from cursor inside the selection",
       ids::search::kForward,
       ids::search::kFromCursor,
       ids::search::kSelected,
       12,
       10,
       20,
       {10, 14},
       {14}},
      {"backward from cursor before the selection",
       ids::search::kBackward,
       ids::search::kFromCursor,
       ids::search::kSelected,
       5,
       10,
       20,
       {10, 14},
       {}},
      {"backward from cursor beyond the selection",
       ids::search::kBackward,
       ids::search::kFromCursor,
       ids::search::kSelected,
       90,
       10,
       20,
       {10, 14},
       {14, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hides the members of the test class on purpose: each case needs default options, an empty
    // message list and a document of its own.
    ProgramFixture f;
    Bytes bytes(100, 0);
    // Writes the four letters W, X, Y and Z upwards from each place; 'W' + i works because they
    // are consecutive codes.
    for (std::uint32_t at : c.placed)
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>('W' + i);
    f.Start(bytes);
    f.program.view.cursorOffset = c.cursor;
    f.program.selection = {c.selStart, c.selEnd};
    f.host.ExpectDialog("Find", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, "WXYZ");
      // All three choices are clicked even where they equal the default, so a case does not depend
      // on how the dialog opens.
      d.Click(c.direction);
      d.Click(c.origin);
      d.Click(c.scope);
      d.Ok();
    });
    SearchCommand(f.program);
    std::vector<std::uint32_t> hits;
    // No case has more than three hits, so ten steps are ample and still end a search that would
    // go round forever.
    for (int i = 0; i < 10 && f.host.messages.empty(); ++i) {
      hits.push_back(f.program.view.cursorOffset);
      SearchNext(f.program);
    }
    EXPECT_EQ(hits, c.hits);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0].text, "Not Found!");
    // Without a hit the cursor must still be where the case put it, even if that is outside the
    // selection, as with 30, 5 or 90 around 10 to 20.
    if (c.hits.empty()) {
      EXPECT_EQ(f.program.view.cursorOffset, c.cursor);
    }
  }
}

// The search moves on by one byte and not by the length of the hit. In AAAA the text AA therefore
// stands at 0, 1 and 2; at 3 only one byte is left.
TEST_F(Search, OverlappingHitsComeOneStepApartThenNotFound) {
  Start(BytesOf("AAAA"));
  Find("AA");
  EXPECT_EQ(HitsUntilNotFound(), (std::vector<std::uint32_t>{0, 1, 2}));
  // The cursor stays on the last hit, and the next Search Next says it again at once.
  EXPECT_EQ(program.view.cursorOffset, 2u);
  // Goes through the menu command this time. HitsUntilNotFound cannot be used again here, as it
  // expects exactly one message in the list.
  host.Command(Command::SearchNext);
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_TRUE(LastIsNotFound());
}

// Offset 0 is the last place a backward search can look at, so it has to be tried before the
// search gives up.
TEST_F(Search, BackwardFindsTheMatchAtOffsetZero) {
  Start(BytesOf("ABxAB"));
  Find("AB", [](ScriptedDialog& d) { d.Click(ids::search::kBackward); });
  EXPECT_EQ(HitsUntilNotFound(), (std::vector<std::uint32_t>{3, 0}));
}

// The typed text mixes cases as well, so folding must apply to the pattern and to the document: Ab
// has to match ab at 6, Ab at 3 and aB at 0.
TEST_F(Search, BackwardSearchWithoutCaseFindsBothCases) {
  Start(BytesOf("aBxAb-ab"));
  Find("Ab", [](ScriptedDialog& d) { d.Click(ids::search::kBackward); });
  EXPECT_EQ(HitsUntilNotFound(), (std::vector<std::uint32_t>{6, 3, 0}));
}

TEST_F(Search, HitPutsTheCursorOnItsFirstByteWithItsLineAtTheTop) {
  Bytes bytes(4096, 0);
  bytes[2000] = 0x99;
  Start(bytes);
  // The text is typed before the script picks the digit format, so 99 ends up meaning the single
  // byte 0x99 and not two characters.
  Find("99", [](ScriptedDialog& d) { d.Click(ids::format::kDigits); });
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(program.view.cursorOffset, 2000u);
  EXPECT_EQ(program.view.topLine, 2000 / 16);
  // The wait cursor must have been shown at least once and be gone again when the command returns.
  EXPECT_GE(host.waitCursorOn, 1);
  EXPECT_FALSE(host.waiting);
}

// A failed search leaves its pattern in force, so Search Next tries it again and reports again.
// The cursor starts at 4 and not at 0, so that a reset to the start would be noticed.
TEST_F(Search, FailedSearchAndSearchNextBothSayNotFoundAndLeaveTheCursor) {
  Start(BytesOf("hello world"));
  program.view.cursorOffset = 4;
  Find("xyz");
  EXPECT_TRUE(LastIsNotFound());
  SearchNext(program);
  ASSERT_EQ(MessageTexts(), (std::vector<std::string>{"Not Found!", "Not Found!"}));
  EXPECT_EQ(program.view.cursorOffset, 4u);
  EXPECT_FALSE(host.waiting);
}

TEST_F(Search, CaseFoldingTakesOnlyTheLettersAToZAndOnlyInTheTextFormat) {
  struct Case {
    const char* document;
    const char* text;
    bool caseSensitive;
    int format;
    bool found;
  };
  const Case cases[] = {
      {"xxABC", "abc", false, ids::format::kText, true},      {"xxaBc", "abc", false, ids::format::kText, true},
      {"xxABC", "abc", true, ids::format::kText, false},      {"xxabc", "abc", true, ids::format::kText, true},
      {"xx\xC9", "\u00E9", false, ids::format::kText, false},  // é and É are not folded
      {"xx[", "{", false, ids::format::kText, false},          // 0x5B and 0x7B differ by 32 too
      {"xxA", "61", false, ids::format::kDigits, false},       // digit patterns are compared exactly
      {"xxa", "61", false, ids::format::kDigits, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " / " + c.text);
    ProgramFixture f;
    f.Start(BytesOf(c.document));
    f.host.ExpectDialog("Find", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, c.text);
      d.Click(c.format);
      // Toggled only when it differs from the case's wish, as a blind click would invert a box
      // that is already right.
      if (d.Checked(ids::search::kCaseSensitive) != c.caseSensitive) d.Click(ids::search::kCaseSensitive);
      d.Ok();
    });
    SearchCommand(f.program);
    EXPECT_EQ(f.host.messages.empty(), c.found);
    // Every document has its candidate right after two x bytes, so a hit is at 2; a miss leaves
    // the cursor on its starting place 0.
    EXPECT_EQ(f.program.view.cursorOffset, c.found ? 2u : 0u);
  }
}

// Each character is two bytes, low byte first, so AB is looked for as 41 00 42 00 and stands at 2,
// after a first A that is followed by another A.
TEST_F(Search, UnicodeTextIsFoundAsSixteenBitUnits) {
  Start({'A', 0, 'A', 0, 'B', 0, 0x16, 0x04, 0x16, 0x04});
  Find("AB", [](ScriptedDialog& d) { d.Click(ids::search::kUnicode); });
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(program.view.cursorOffset, 2u);
  // Unicode is not clicked again, because the choice of the first dialog is remembered and a hit
  // depends on it. U+0416 is stored as 16 04, and the pair starts at 6.
  Find("\u0416\u0416");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(program.view.cursorOffset, 6u);
}

// The document holds the value in both orders, 12 34 at 1 and 34 12 at 3. With Byte Swapped at 0
// the high byte comes first, so the hit must be at 1; the other order would give 3.
TEST_F(Search, TypedValueFollowsTheByteOrder) {
  Start({0, 0x12, 0x34, 0x34, 0x12}, SettingsText({{"Byte Swapped", "0"}}));
  Find("4660", [](ScriptedDialog& d) { d.Click(ids::format::kU16); });  // U16 0x1234
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(program.view.cursorOffset, 1u);
}

// An empty text must not count as a match at the cursor. The offset would be 0 in either case, so
// it is the message that tells the two apart.
TEST_F(Search, EmptyPatternIsNotFound) {
  Start(BytesOf("abc"));
  Find("");
  EXPECT_TRUE(LastIsNotFound());
  EXPECT_EQ(program.view.cursorOffset, 0u);
}

// With no pattern set up there is nothing to report either: no message appears and the wait cursor
// is not even switched on.
TEST_F(Search, SearchNextBeforeAnySearchDoesNothing) {
  Start(BytesOf("abc"));
  SearchNext(program);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.waitCursorOn, 0);
  EXPECT_EQ(Contents(), BytesOf("abc"));
}

TEST_F(Search, ReplaceAllWithoutPromptShortensAndLooksOnOneStep) {
  Start(BytesOf("ABABAB"), kInsertModeOn);
  // Each replacement leaves the next hit exactly one byte on: ABABAB becomes XABAB, then XXAB with
  // the hit at 1, then XXX with the hit at 2.
  FindAndReplace("AB", "X", false);
  EXPECT_EQ(Contents(), BytesOf("XXX"));
  EXPECT_TRUE(program.document.modified);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_GE(host.log.erases, 1);
}

TEST_F(Search, ReplaceAllLooksForTheNextHitOneByteOnNotPastTheReplacement) {
  // Stepping past the written replacement would give BABA.
  Start(BytesOf("AAAA"), kInsertModeOn);
  FindAndReplace("AA", "BA", false);
  // The hits are at 0, 1 and 2: AAAA becomes BAAA, then BBAA, then BBBA. The A written by one
  // replacement is thus part of the next hit.
  EXPECT_EQ(Contents(), BytesOf("BBBA"));
}

// Each replacement leaves another A one byte on, so a bound that grew with the document would keep
// the run going. The old length of 2 allows hits at 0 and 1 only: AB becomes AAB, then AAAB.
TEST_F(Search, ReplaceAllThatLengthensStopsAtTheOldBound) {
  Start(BytesOf("AB"), kInsertModeOn);
  FindAndReplace("A", "AA", false);
  EXPECT_EQ(Contents(), BytesOf("AAAB"));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Search, ReplacementThatCannotGrowTheBlockSaysSoAndChangesNothing) {
  // One byte below the block's 1024: the longer replacement needs a larger block, which is refused.
  Bytes bytes(1023, 'x');
  bytes[5] = 'A';
  Start(bytes, kInsertModeOn);
  // Declared after Start, so that only the replacement meets the refused growth and not the
  // loading of the document. The new length would be 1023 - 1 + 3 = 1025 bytes.
  FailingGrowth failing;
  FindAndReplace("A", "QQQ", false);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "Not enough memory available!");
  EXPECT_EQ(host.messages[0].caption, "Search & Replace");
  EXPECT_EQ(host.messages[0].style.icon, MessageIcon::Warning);
  EXPECT_EQ(host.beeps, (std::vector<BeepKind>{BeepKind::Warning}));
  EXPECT_EQ(Contents(), bytes);
  EXPECT_FALSE(program.document.modified);
  // The hit is found and shown before the replacement is attempted, so the cursor has moved to it
  // although nothing was written.
  EXPECT_EQ(program.view.cursorOffset, 5u);
}

// The modified mark follows from the act of replacing and not from a comparison of the bytes
// before and after.
TEST_F(Search, ReplacingWithEqualBytesStillMarksTheDocumentModified) {
  Start(BytesOf("xAx"));
  FindAndReplace("A", "A", false);
  EXPECT_EQ(Contents(), BytesOf("xAx"));
  EXPECT_TRUE(program.document.modified);
}

// Going backward, a shorter replacement moves only bytes that are already done, so the hits still
// ahead keep their offsets 3 and 0 after the one at 6. The cursor ends on the last of them.
TEST_F(Search, BackwardReplaceAllTakesEveryHit) {
  Start(BytesOf("abXabXab"), kInsertModeOn);
  FindAndReplace("ab", "-", false, [](ScriptedDialog& d) { d.Click(ids::search::kBackward); });
  EXPECT_EQ(Contents(), BytesOf("-X-X-"));
  EXPECT_EQ(program.view.cursorOffset, 0u);
}

// Removing AB leaves two bytes, so the last valid offset is 1. The hit at 2 and the selection at 3
// both lie beyond it and have to be pulled back.
TEST_F(Search, ShorterDocumentClampsCursorAndSelectionToTheNewLastByte) {
  Start(BytesOf("xyAB"), kInsertModeOn);
  program.selection = {3, 3};
  FindAndReplace("AB", "", false);
  EXPECT_EQ(Contents(), BytesOf("xy"));
  EXPECT_EQ(program.view.cursorOffset, 1u);
  EXPECT_EQ(program.selection.start, 1u);
  EXPECT_EQ(program.selection.end, 1u);
}

TEST_F(Search, PromptAnsweredNoEverywhereChangesNothing) {
  Start(BytesOf("ABABAB"), kInsertModeOn);
  // One answer is queued for each prompt, for the hits at 0, 2 and 4. No closing message follows
  // the last of them, hence exactly three texts.
  host.answers = {kAnswerNo, kAnswerNo, kAnswerNo};
  FindAndReplace("AB", "X", true);
  ASSERT_EQ(MessageTexts(), (std::vector<std::string>(3, "Replace?")));
  const MessageRecord& prompt = host.messages[0];
  EXPECT_EQ(prompt.caption, "Search & Replace");
  EXPECT_EQ(prompt.style.icon, MessageIcon::Question);
  EXPECT_EQ(prompt.style.buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(Contents(), BytesOf("ABABAB"));
  EXPECT_FALSE(program.document.modified);
  // Declining leaves the cursor on the hit that was asked about last.
  EXPECT_EQ(program.view.cursorOffset, 4u);
}

TEST_F(Search, PromptYesAndNoReplaceOnlyTheChosenHits) {
  Start(BytesOf("AB.AB.AB"), kInsertModeOn);
  // The replacement is as long as the text, so the three hits stay at 0, 3 and 6 and the answers
  // match them in that order.
  host.answers = {kAnswerYes, kAnswerNo, kAnswerYes};
  FindAndReplace("AB", "xy", true);
  EXPECT_EQ(Contents(), BytesOf("xy.AB.xy"));
  EXPECT_EQ(host.messages.size(), 3u);
}

TEST_F(Search, CancelAtTheFirstPromptStopsAndSearchNextAsksAboutTheNextHit) {
  Start(BytesOf("AB.AB"), kInsertModeOn);
  host.answers = {kAnswerCancel};
  FindAndReplace("AB", "Z", true);
  EXPECT_EQ(Contents(), BytesOf("AB.AB"));
  EXPECT_FALSE(program.document.modified);
  EXPECT_EQ(program.view.cursorOffset, 0u);
  ASSERT_EQ(host.messages.size(), 1u);

  // The run is still pending after Cancel. Search Next goes on behind the hit that was cancelled
  // at 0 and asks about the one at 3, so the first AB stays.
  host.answers = {kAnswerYes};
  SearchNext(program);
  EXPECT_EQ(Contents(), BytesOf("AB.Z"));
  EXPECT_EQ(program.view.cursorOffset, 3u);
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Replace?", "Replace?"}));
}

// For digits and text the typed characters are counted first: AB CD and ABCD give the same two
// bytes, yet 5 against 4 characters is refused. Numeric formats have a fixed size, so 25442 and
// 100000 may differ in typed length.
TEST_F(Search, FixedLengthRefusesUnequalTextsOfTheDigitAndTextFormats) {
  struct Case {
    const char* find;
    const char* replace;
    int format;
    bool refused;
    const char* result;
  };
  const Case cases[] = {
      {"abc", "xyz", ids::format::kText, false, "xyzd"},
      {"abc", "xy", ids::format::kText, true, "abcd"},
      {"AB CD", "ABCD", ids::format::kDigits, true, "abcd"},
      {"ABC", "ABCD", ids::format::kDigits, true, "abcd"},
      {"6263", "4142", ids::format::kDigits, false, "aABd"},
      {"6263", "41  ", ids::format::kDigits, true, "abcd"},  // equal counts, but the blanks give one byte fewer
      {"25442", "100000", ids::format::kS16, false,
       "a\xA0\x86"
       "d"},                                               // S16 0x6362 by 100000 cut to 0x86A0
      {"\u00E9", "e", ids::format::kText, false, "abcd"},  // counted in characters as typed, not in bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " / " + c.replace);
    ProgramFixture f;
    f.Start(BytesOf("abcd"), kFixedLength);
    bool stayedOpen = false;
    f.host.ExpectDialog("Replace", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, c.find);
      d.Type(ids::search::kNewText, c.replace);
      d.Click(c.format);
      d.Click(ids::search::kPrompt);  // no prompt
      d.Ok();
      // A refused Ok leaves the dialog open with both fields as typed, so the script has to cancel
      // it to let the command return.
      stayedOpen = !d.Ended();
      if (stayedOpen) {
        EXPECT_EQ(d.Text(ids::search::kFind), c.find);
        EXPECT_EQ(d.Text(ids::search::kNewText), c.replace);
        d.Cancel();
      }
    });
    ReplaceCommand(f.program);
    EXPECT_EQ(stayedOpen, c.refused);
    if (c.refused) {
      ASSERT_EQ(f.host.messages.size(), 1u);
      EXPECT_EQ(f.host.messages[0].text, kFixedRefusal);
      EXPECT_EQ(f.host.messages[0].caption, "Tabulon");
      EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
      EXPECT_EQ(f.host.beeps, (std::vector<BeepKind>{BeepKind::Warning}));
      // The refused texts and the clicked format must not reach the stored options, which still
      // have their initial values.
      EXPECT_EQ(f.program.search.findText, "");
      EXPECT_EQ(f.program.search.format, kFormatText);
    } else {
      // The options keep the text in code page 1252 while the dialog takes UTF-8, so é is two
      // bytes in the table and one here.
      EXPECT_EQ(f.program.search.findText, text::Utf8ToCp1252(c.find));
      EXPECT_TRUE(f.host.beeps.empty());
    }
    EXPECT_EQ(f.Contents(), BytesOf(c.result));
  }
}

TEST_F(Search, SearchNextUnderFixedLengthRefusesAPendingReplacementOfAnotherLength) {
  // The replace run is set up while the length may change; FIXED is switched on before Search Next.
  struct Case {
    const char* replace;
    bool refused;
    const char* result;
  };
  const Case cases[] = {
      {"QQ", true, "xAxAx"},
      {"", true, "xAxAx"},
      {"Q", false, "xAxQx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    ProgramFixture f;
    f.Start(BytesOf("xAxAx"), kInsertModeOn);
    // Cancelling at the hit at 1 keeps the replacement pending, which is the state that Search
    // Next has to judge once the length is fixed.
    f.host.answers = {kAnswerCancel};
    f.host.ExpectDialog("Replace", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, "A");
      d.Type(ids::search::kNewText, c.replace);
      d.Ok();
    });
    ReplaceCommand(f.program);
    ASSERT_EQ(f.program.view.cursorOffset, 1u);
    f.host.Command(Command::FixedLength);
    ASSERT_EQ(f.program.document.insertMode, InsertMode::FixedLength);
    // Leaves only what Search Next produces to be counted; the first prompt would otherwise still
    // be in the list.
    f.host.messages.clear();
    f.host.beeps.clear();
    // Remembered to show that a refusal does not advance the search: position and cursor both
    // stay, so the hit at 3 is not skipped.
    const std::int64_t position = f.program.pattern.position;

    f.host.answers = {kAnswerYes};
    f.host.Command(Command::SearchNext);
    EXPECT_EQ(f.Contents(), BytesOf(c.result));
    ASSERT_EQ(f.host.messages.size(), 1u);
    // The refusal comes in place of the question, so the queued Yes has no effect and a single
    // message is expected either way.
    if (c.refused) {
      EXPECT_EQ(f.host.messages[0].text, kFixedRefusal);
      EXPECT_EQ(f.host.messages[0].caption, "Tabulon");
      EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
      EXPECT_EQ(f.host.beeps, (std::vector<BeepKind>{BeepKind::Warning}));
      EXPECT_EQ(f.program.view.cursorOffset, 1u);
      EXPECT_EQ(f.program.pattern.position, position);
      EXPECT_FALSE(f.program.document.modified);
    } else {
      EXPECT_EQ(f.host.messages[0].text, "Replace?");
      EXPECT_EQ(f.program.view.cursorOffset, 3u);
    }
  }
  // A plain search goes on under FIXED length whatever the last replacement was.
  ProgramFixture f;
  // The replacement text is empty here and so differs in length from A, but a plain search writes
  // nothing and must not be refused.
  f.Start(BytesOf("xAxAx"), kFixedLength);
  f.host.ExpectDialog("Find", [](ScriptedDialog& d) {
    d.Type(ids::search::kFind, "A");
    d.Ok();
  });
  SearchCommand(f.program);
  f.host.Command(Command::SearchNext);
  EXPECT_EQ(f.program.view.cursorOffset, 3u);
  EXPECT_TRUE(f.host.messages.empty());
}

// For Unicode, equal numbers of characters are not enough, because the stored lengths decide. A
// letter takes one 16-bit unit and the emoji two; in the last case 127 units are left against 128.
TEST_F(Search, FixedLengthRefusesUnicodeTextsOfEqualCountButUnequalLength) {
  struct Case {
    std::string find, replace;
    bool refused;
    Bytes result;
  };
  const Case cases[] = {
      {"a", "c", false, {'c', 0, 'b', 0}},
      {"a", "\U0001F600", true, {'a', 0, 'b', 0}},  // one character, but two 16-bit units
      // 128 characters each; the pair at the end of the first does not fit the store and is dropped.
      {std::string(127, 'x') + "\U0001F600", std::string(128, 'y'), true, {'a', 0, 'b', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replace);
    ProgramFixture f;
    f.Start({'a', 0, 'b', 0}, kFixedLength);
    bool stayedOpen = false;
    f.host.ExpectDialog("Replace", [&](ScriptedDialog& d) {
      d.Type(ids::search::kFind, c.find);
      d.Type(ids::search::kNewText, c.replace);
      d.Click(ids::search::kUnicode);
      d.Click(ids::search::kPrompt);  // no prompt
      d.Ok();
      stayedOpen = !d.Ended();
      if (stayedOpen) d.Cancel();
    });
    // Runs the script above to its end, so stayedOpen is set by the time it is checked.
    ReplaceCommand(f.program);
    EXPECT_EQ(stayedOpen, c.refused);
    if (c.refused) {
      ASSERT_EQ(f.host.messages.size(), 1u);
      EXPECT_EQ(f.host.messages[0].text, kFixedRefusal);
    } else {
      EXPECT_TRUE(f.host.messages.empty());
    }
    EXPECT_EQ(f.Contents(), c.result);
  }
}

// The counterpart of the refusals under fixed length: two bytes become three, and the d behind
// them moves up by one.
TEST_F(Search, InsertModeAcceptsTextsOfAnyLength) {
  Start(BytesOf("abcd"), kInsertModeOn);
  FindAndReplace("bc", "123", false);
  EXPECT_EQ(Contents(), BytesOf("a123d"));
}

TEST_F(Search, DialogOpensWithTheRememberedChoicesAndTheBaseName) {
  Start(BytesOf("\x12\x34\x50"), SettingsText({{"Base", "0"}}));
  // Picks choices other than the initial ones, so that the next dialog can show them only if they
  // were stored. Whether the search finds anything does not matter here.
  Find("12 34 5", [](ScriptedDialog& d) {
    d.Click(ids::format::kDigits);
    d.Click(ids::search::kSelected);
    d.Click(ids::search::kBackward);
    d.Click(ids::search::kFromCursor);
    d.Click(ids::search::kUnicode);
    d.Click(ids::search::kCaseSensitive);
  });
  // The digits are stored in tidied form: the blanks are gone and the odd last digit 5 is filled
  // up with a 0 to make a whole byte.
  EXPECT_EQ(program.search.findText, "123450");

  host.ExpectDialog("Replace", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::search::kFind), "123450");
    EXPECT_EQ(d.Text(ids::search::kNewText), "");
    EXPECT_EQ(d.Text(ids::format::kDigits), "Hex");
    // The prompt box was not part of the Find dialog, so it still has its initial state, which is
    // checked.
    for (int id : {ids::search::kSelected, ids::search::kBackward, ids::search::kFromCursor, ids::format::kDigits,
                   ids::search::kUnicode, ids::search::kCaseSensitive, ids::search::kPrompt})
      EXPECT_TRUE(d.Checked(id)) << id;
    for (int id : {ids::search::kGlobal, ids::search::kForward, ids::search::kEntireScope, ids::format::kText,
                   ids::search::kAnsi})
      EXPECT_FALSE(d.Checked(id)) << id;
    // The text options stay usable although the digit format is chosen.
    for (int id : {ids::search::kAnsi, ids::search::kUnicode, ids::search::kTextOptions})
      EXPECT_TRUE(d.Enabled(id)) << id;
    EXPECT_EQ(d.FocusedControl(), ids::search::kFind);
    d.Cancel();
  });
  ReplaceCommand(program);
}

// The button takes its name from the base in the settings; base 0, Hex, is covered by the test
// before this one.
TEST_F(Search, DigitButtonReadsTheNameOfTheCurrentBase) {
  const std::pair<const char*, const char*> cases[] = {{"1", "Oct"}, {"2", "Bin"}, {"3", "Dec"}};
  for (const auto& [base, name] : cases) {
    ProgramFixture f;
    f.Start(BytesOf("x"), SettingsText({{"Base", base}}));
    f.host.ExpectDialog("Find", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Text(ids::format::kDigits), name);
      d.Cancel();
    });
    SearchCommand(f.program);
  }
}

TEST_F(Search, CancelStoresNothingAndSearchNextGoesOnAsBefore) {
  Start(BytesOf("ab.ab.ab"));
  Find("ab");
  // A copy, not a reference, so it still holds the old values after the cancelled dialog.
  const SearchOptions before = program.search;
  host.ExpectDialog("Replace", [](ScriptedDialog& d) {
    d.Type(ids::search::kFind, "zz");
    d.Type(ids::search::kNewText, "yy");
    // Each click picks something other than what is in force, so any field stored in spite of
    // Cancel would show up in the comparisons.
    for (int id : {ids::search::kSelected, ids::search::kBackward, ids::search::kFromCursor, ids::format::kS8,
                   ids::search::kUnicode, ids::search::kCaseSensitive, ids::search::kPrompt})
      d.Click(id);
    d.Cancel();
  });
  ReplaceCommand(program);
  EXPECT_EQ(program.search.findText, before.findText);
  EXPECT_EQ(program.search.replaceText, before.replaceText);
  EXPECT_EQ(program.search.scope, before.scope);
  EXPECT_EQ(program.search.direction, before.direction);
  EXPECT_EQ(program.search.format, before.format);
  EXPECT_EQ(program.search.textEncoding, before.textEncoding);
  EXPECT_EQ(program.search.caseSensitive, before.caseSensitive);
  EXPECT_EQ(program.search.promptToReplace, before.promptToReplace);

  // Looks at the same state from the user's side: a new dialog has to open with the old text and
  // choices too.
  host.ExpectDialog("Find", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::search::kFind), "ab");
    EXPECT_TRUE(d.Checked(ids::search::kGlobal));
    EXPECT_TRUE(d.Checked(ids::format::kText));
    EXPECT_FALSE(d.Checked(ids::search::kCaseSensitive));
    d.Cancel();
  });
  SearchCommand(program);

  // Still a plain search for "ab": the next hit, with nothing replaced.
  SearchNext(program);
  EXPECT_EQ(program.view.cursorOffset, 3u);
  EXPECT_EQ(Contents(), BytesOf("ab.ab.ab"));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(Search, ConfirmingSearchKeepsTheReplaceOnlyFields) {
  Start(BytesOf("abc"), kInsertModeOn);
  host.answers = {kAnswerNo};
  // The helper first switches the prompt off and the script then clicks it on again, so the dialog
  // is confirmed with the prompt set. The queued No leaves the b in place for the next replace.
  FindAndReplace("b", "new", false, [](ScriptedDialog& d) { d.Click(ids::search::kPrompt); });
  ASSERT_TRUE(program.search.promptToReplace);
  FindAndReplace("b", "new", false);
  EXPECT_FALSE(program.search.promptToReplace);
  EXPECT_EQ(Contents(), BytesOf("anewc"));

  // The Find dialog has neither a new text nor a prompt box to confirm, so both must keep what the
  // last replace stored.
  Find("c");
  EXPECT_EQ(program.search.replaceText, "new");
  EXPECT_FALSE(program.search.promptToReplace);
  host.ExpectDialog("Replace", [](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(ids::search::kFind), "c");
    EXPECT_EQ(d.Text(ids::search::kNewText), "new");
    EXPECT_FALSE(d.Checked(ids::search::kPrompt));
    d.Cancel();
  });
  ReplaceCommand(program);
}

// 300 characters are typed and the first 255 are kept. The shortened text is still searched for,
// and the report shows that the run went on normally.
TEST_F(Search, FieldTextsAreCutAt255Characters) {
  Start(BytesOf("abc"));
  Find(std::string(300, 'q'));
  EXPECT_EQ(program.search.findText, std::string(255, 'q'));
  EXPECT_TRUE(LastIsNotFound());
}

}  // namespace
}  // namespace tabulon
