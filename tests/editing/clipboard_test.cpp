// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/clipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "document/history.h"
#include "navigation/cursor.h"
#include "platform/long_work.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

// Runs Copy, Cut, Paste and the two text copies against a test clipboard, which keeps byte records
// by format in `data` and plain text in `text`. Tests set the bytes, the marks and the clipboard
// directly, send a command through f.host, then compare the document, the cursor, the selection,
// the clipboard and the message boxes. The program's own record is a four-byte length, low byte
// first, followed by the bytes. Selections include both end offsets, yet equal ends count as
// nothing selected. SlowWork slows long copies down so that the progress box and its Cancel can be
// tested.
constexpr const char* kNoDeletion = "File is FIXED length,\nno deletion allowed!";
constexpr int kTextFormat = 1;  // what another program puts on the clipboard for plain text

// Builds a clipboard record by hand, so that Paste is tested apart from Copy: "xyz" becomes 03 00
// 00 00 78 79 7A. Only the first length byte is filled in, which limits the string to 255 bytes.
Bytes Record(const std::string& bytes) {
  Bytes record{static_cast<std::uint8_t>(bytes.size()), 0, 0, 0};
  record.insert(record.end(), bytes.begin(), bytes.end());
  return record;
}

// The failing ASSERT_EQ leaves only this helper, which guards messages[0] below; the calling test
// goes on with its own checks.
void ExpectOnlyMessage(const ProgramFixture& f, const std::string& text, const std::string& caption) {
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0].text, text);
  EXPECT_EQ(f.host.messages[0].caption, caption);
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Warning);
  EXPECT_TRUE(f.host.messages[0].style.owned);
}

// Each slice of a long piece of work takes 40 ms, so that the progress box shows after half a second;
// with `cancel`, the user presses its Cancel as soon as it shows.
class SlowWork {
 public:
  // The hook is a plain function without an object, so the host and the cancel flag go into static
  // members. Hence only one SlowWork may live at a time, and the members must be set before the
  // hook can run.
  SlowWork(TestHost& host, bool cancel) {
    host_ = &host;
    cancel_ = cancel;
    LongWork::SetSliceHook(Slice);
  }
  // Removes the hook before clearing the host, since Slice reads host_ whenever it runs with
  // cancelling on.
  ~SlowWork() {
    LongWork::SetSliceHook(nullptr);
    host_ = nullptr;
  }
  // A copy's destructor would take the hook away while the first object still relies on it.
  SlowWork(const SlowWork&) = delete;
  SlowWork& operator=(const SlowWork&) = delete;

 private:
  static void Slice() {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // The box does not exist during the first slices, so back() needs the empty check. Setting
    // `stopped` stands for the user's click, and it is set again on each later slice.
    if (cancel_ && !host_->progressBoxes.empty()) host_->progressBoxes.back()->stopped = true;
  }
  static inline TestHost* host_ = nullptr;
  static inline bool cancel_ = false;
};

// Gives a pattern that exposes misplaced blocks. With i * 7 alone the bytes would repeat every 256
// positions; the added i / 251 shifts them, so that position 0 holds 0 and position 256 holds 1792
// + 1, which is 1 in a byte.
Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

// At 40 ms a slice, 24 slices take at least 960 ms, well past the half second after which the box
// shows. A much smaller block would finish before there was a box to cancel.
constexpr std::size_t kLarge = 24 << 20;  // 24 slices of the selection's reading

// A Copy or Cut of a large block shows the box with its caption and a rising count; Cancel leaves the
// document, the marks, the history and the clipboard as they were.
TEST(ClipboardTest, CancellingALargeCopyOrCutLeavesEverythingAsItWas) {
  for (const Command command : {Command::Copy, Command::Cut}) {
    const bool cut = command == Command::Cut;
    SCOPED_TRACE(cut ? "Cut" : "Copy");
    ProgramFixture f;
    // Without insert mode Cut would be refused for the fixed length and never start the long copy.
    f.Start(Counting(kLarge + 100), SettingsText({{"Insert Mode", "1"}}));
    f.host.clipboard->data[f.program.clipboardFormat] = Record("old");
    // Both ends are included: from 50 to kLarge + 49 there are exactly kLarge bytes, with 50 bytes
    // left on each side.
    f.program.selection = {50, kLarge + 49};
    // The cursor sits behind the selection, where a deletion would force it to move, so an
    // unchanged offset means that nothing was removed.
    Reposition(f.program, Move::To, kLarge + 60);
    const Offset cursor = f.program.view.cursorOffset;
    const Line top = f.program.view.topLine;
    {
      // The inner block ends the slow hook before the checks below and before the next round of
      // the loop starts.
      SlowWork slow(f.host, true);
      f.host.Command(command);
    }
    ASSERT_EQ(f.host.progressBoxes.size(), 1u);
    const ProgressRecord& box = *f.host.progressBoxes[0];
    EXPECT_EQ(box.caption, cut ? "Tabulon Cut" : "Tabulon Copy");
    // Only the first line of the box text is compared, because the text also carries a count that
    // changes as the work proceeds.
    EXPECT_EQ(box.texts[0].substr(0, box.texts[0].find('\n')), "Copying the selection to the clipboard");
    EXPECT_FALSE(box.open);
    EXPECT_EQ(f.Contents(), Counting(kLarge + 100));
    EXPECT_FALSE(f.program.document.modified);
    // An undo entry here would mean that Cut had started to change the document before the copy
    // was complete.
    EXPECT_FALSE(CanUndo(f.program));
    EXPECT_EQ(f.program.view.cursorOffset, cursor);
    EXPECT_EQ(f.program.view.topLine, top);
    EXPECT_EQ(f.program.selection.start, 50u);
    EXPECT_EQ(f.program.selection.end, kLarge + 49);
    EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], Record("old"));
    EXPECT_TRUE(f.host.messages.empty());
  }
}

TEST(ClipboardTest, ALargeCutRunsToItsEndUnderTheBoxAndUndoes) {
  ProgramFixture f;
  f.Start(Counting(kLarge + 100), SettingsText({{"Insert Mode", "1"}}));
  f.program.selection = {50, kLarge + 49};
  {
    // Same slowdown, but nobody presses Cancel, so the work must reach its end.
    SlowWork slow(f.host, false);
    f.host.Command(Command::Cut);
  }
  ASSERT_EQ(f.host.progressBoxes.size(), 1u);
  const std::vector<std::string>& texts = f.host.progressBoxes[0]->texts;
  // At least two texts are needed for the comparison of the first with the last to say anything
  // about progress.
  ASSERT_GE(texts.size(), 2u);
  const std::string total = " of " + std::to_string(kLarge) + " bytes";
  EXPECT_NE(texts.front(), texts.back()) << "the count rises";
  EXPECT_NE(texts.back().find(total), std::string::npos) << texts.back();

  const Bytes all = Counting(kLarge + 100);
  Bytes record(4 + kLarge);
  // Writes the length low byte first: kLarge is 0x01800000, so the record begins 00 00 80 01.
  // Record cannot be used here, as it fills in only one length byte.
  for (int k = 0; k < 4; ++k) record[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(kLarge >> (8 * k));
  std::copy(all.begin() + 50, all.begin() + 50 + kLarge, record.begin() + 4);
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], record);
  // What remains is the 50 bytes before the selection joined to the 50 after it.
  Bytes rest(all.begin(), all.begin() + 50);
  rest.insert(rest.end(), all.begin() + 50 + kLarge, all.end());
  EXPECT_EQ(f.Contents(), rest);
  // One Undo must bring back the whole block, however many slices the reading took.
  f.host.Command(Command::Undo);
  EXPECT_EQ(f.Contents(), all);
}

TEST(ClipboardTest, CopyPutsTheLengthAndTheBytesUnderTheTabulonFormatOnly) {
  ProgramFixture f;
  f.Start({0x10, 0x20, 0x30, 0x40, 0x50});
  // Text that was on the clipboard before must disappear, or other programs would go on pasting
  // stale data after a Copy.
  f.host.clipboard->data[kTextFormat] = BytesOf("text");
  f.program.selection = {0, 3};
  f.host.Command(Command::Copy);

  ASSERT_EQ(f.host.clipboard->data.size(), 1u);
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], (Bytes{4, 0, 0, 0, 0x10, 0x20, 0x30, 0x40}));
  // Registering the same name again must return the same format number; that is how separate
  // windows find each other's records.
  EXPECT_EQ(f.program.clipboardFormat, f.host.RegisterClipboardFormat("Tabulon"));
  EXPECT_EQ(f.Contents(), (Bytes{0x10, 0x20, 0x30, 0x40, 0x50}));
  EXPECT_FALSE(f.program.document.modified);
  EXPECT_TRUE(f.host.messages.empty());
}

// A command together with marks that select nothing, and the caption its message must carry.
struct EmptySelectionCase {
  const char* name;
  Command command;
  const char* caption;
  std::uint32_t start, end;
};

void PrintTo(const EmptySelectionCase& c, std::ostream* os) {
  *os << c.name;
}

class EmptySelectionTest : public ::testing::TestWithParam<EmptySelectionCase> {};

TEST_P(EmptySelectionTest, SaysNoDataSelected) {
  const EmptySelectionCase& c = GetParam();
  ProgramFixture f;
  // Insert mode is on, so a fixed length cannot be the reason why Cut refuses.
  f.Start({1, 2, 3, 4}, kInsertModeOn);
  f.program.selection = {c.start, c.end};
  f.host.Command(c.command);
  ExpectOnlyMessage(f, "No Data Selected", c.caption);
  EXPECT_TRUE(f.host.clipboard->data.empty());
  EXPECT_FALSE(f.host.clipboard->text);
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3, 4}));
}

// Marks 2, 2 would be one byte if the ends were simply counted as included, but they are treated
// as no selection, the same as 0, 0 at the start. An end before the start is refused as well, not
// swapped.
INSTANTIATE_TEST_SUITE_P(
    Commands, EmptySelectionTest,
    ::testing::Values(EmptySelectionCase{"CopyOneByte", Command::Copy, "Tabulon Copy", 2, 2},
                      EmptySelectionCase{"CopyNothingMarked", Command::Copy, "Tabulon Copy", 0, 0},
                      EmptySelectionCase{"CutOneByte", Command::Cut, "Tabulon Cut", 1, 1},
                      EmptySelectionCase{"CutEndBeforeStart", Command::Cut, "Tabulon Cut", 3, 1},
                      EmptySelectionCase{"HexTextOneByte", Command::CopyHexText, "Tabulon Copy", 2, 2},
                      EmptySelectionCase{"TextNothingMarked", Command::CopyText, "Tabulon Copy", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardTest, CutRemovesTheBytesAndBringsSelectionAndCursorToTheNewEnd) {
  ProgramFixture f;
  f.Start({0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}, kInsertModeOn);
  // The cursor starts on the last byte, offset 5. After three of the six bytes go, that offset no
  // longer exists, and the cursor must land on the new last byte, offset 2.
  Reposition(f.program, Move::To, 5);
  f.program.selection = {2, 4};
  f.host.Command(Command::Cut);

  EXPECT_EQ(f.Contents(), (Bytes{0xB0, 0xB1, 0xB5}));
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], (Bytes{3, 0, 0, 0, 0xB2, 0xB3, 0xB4}));
  EXPECT_TRUE(f.program.document.modified);
  EXPECT_EQ(f.program.selection.start, 2u);
  EXPECT_EQ(f.program.selection.end, 2u);
  EXPECT_EQ(f.program.view.cursorOffset, 2u);
  EXPECT_EQ(f.program.view.cursorColumn, 2);
  EXPECT_EQ(f.program.view.cursorRow, 0);
}

TEST(ClipboardTest, CutUnderFixedLengthRefusesAndTouchesNothing) {
  ProgramFixture f;
  // Started without settings, the document has a fixed length.
  f.Start({1, 2, 3, 4});
  f.program.selection = {0, 1};
  f.host.Command(Command::Cut);
  EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
  ExpectOnlyMessage(f, kNoDeletion, "Tabulon");
  EXPECT_TRUE(f.host.clipboard->data.empty());
  // Cut is refused as a whole: it does not fall back to copying the bytes and leaving them in
  // place.
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3, 4}));
}

TEST(ClipboardTest, CutOfEveryByteLeavesAnEmptyDocumentWithTheCursorAtZero) {
  ProgramFixture f;
  f.Start({1, 2, 3}, kInsertModeOn);
  Reposition(f.program, Move::To, 2);
  f.program.selection = {0, 2};
  f.host.Command(Command::Cut);
  EXPECT_TRUE(f.Contents().empty());
  EXPECT_EQ(f.program.view.cursorOffset, 0u);
  // With no bytes left there is no last offset to move to, so the cursor and both marks go to
  // zero.
  EXPECT_EQ(f.program.selection.start, 0u);
  EXPECT_EQ(f.program.selection.end, 0u);

  f.host.Command(Command::Paste);  // and the bytes come back
  EXPECT_EQ(f.Contents(), (Bytes{1, 2, 3}));
}

// One Paste with the state before and after it. Start and end both 0 mean no selection, so the
// bytes go in at the cursor; otherwise they replace the selection.
struct PasteCase {
  const char* name;
  const char* insertMode;
  std::string document;
  std::uint32_t cursor;
  std::uint32_t start, end;  // the selection
  std::string clipboard;
  std::string after;
  std::uint32_t cursorAfter;
  std::uint32_t startAfter, endAfter;
  bool refused;
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.name;
}

class PasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTest, InsertsOrReplacesTheSelection) {
  const PasteCase& c = GetParam();
  ProgramFixture f;
  f.Start(BytesOf(c.document), SettingsText({{"Insert Mode", c.insertMode}}));
  Reposition(f.program, Move::To, c.cursor);
  f.program.selection = {c.start, c.end};
  f.host.clipboard->data[f.program.clipboardFormat] = Record(c.clipboard);
  f.host.Command(Command::Paste);

  EXPECT_EQ(f.Contents(), BytesOf(c.after));
  EXPECT_EQ(f.program.view.cursorOffset, c.cursorAfter);
  EXPECT_EQ(f.program.selection.start, c.startAfter);
  EXPECT_EQ(f.program.selection.end, c.endAfter);
  // A replacement counts as a modification even when the size stays the same; only a refusal
  // leaves the flag clear.
  EXPECT_EQ(f.program.document.modified, !c.refused);
  if (c.refused) {
    EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
    ExpectOnlyMessage(f, kNoDeletion, "Tabulon");
  } else {
    EXPECT_TRUE(f.host.messages.empty());
  }
  // The data stays on the clipboard.
  EXPECT_EQ(f.host.clipboard->data[f.program.clipboardFormat], Record(c.clipboard));
}

// Marks and cursor keep their offsets as long as these still exist. Replacing BCDE in ABCDEF by x
// leaves the three bytes AxF, so the cursor falls from 5 to 2 and the end mark from 4 to 2. A
// fixed length accepts a paste only over a selection of exactly as many bytes: three over three
// works, three over two is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteTest,
    ::testing::Values(PasteCase{"AtTheCursor", "1", "AB", 1, 0, 0, "xy", "AxyB", 1, 0, 0, false},
                      PasteCase{"OverTheSelection", "1", "ABCD", 3, 1, 2, "xyz", "AxyzD", 3, 1, 2, false},
                      PasteCase{"ShorterOverTheSelection", "1", "ABCDEF", 5, 1, 4, "x", "AxF", 2, 1, 2, false},
                      PasteCase{"FixedSameLength", "0", "ABCDE", 0, 1, 3, "xyz", "AxyzE", 0, 1, 3, false},
                      PasteCase{"FixedShorterSelection", "0", "ABCDE", 0, 1, 2, "xyz", "ABCDE", 0, 1, 2, true},
                      PasteCase{"FixedNoSelection", "0", "ABCDE", 2, 0, 0, "xyz", "ABCDE", 2, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A long file selected to its end from the cursor at the end and replaced by its first two bytes: the
// window then shows those two bytes, as after a deletion, not the lines past the new end.
TEST(ClipboardTest, APasteThatShortensTheFileKeepsItsBytesInTheWindow) {
  ProgramFixture f;
  Bytes bytes(4096);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  f.Start(bytes);
  KeyPress altL;
  altL.character = 'l';
  altL.alt = true;
  f.host.SendKey(altL);  // Fixed Length off
  // The start mark goes on byte 0 and, after one step right, the end mark on byte 1, so the copy
  // takes the bytes 00 01.
  f.host.Command(Command::MarkStart);
  f.host.SendKey(KeyPress{kKeyRight});
  f.host.Command(Command::MarkEnd);
  KeyPress ctrlC;
  ctrlC.character = 0x03;
  ctrlC.ctrl = true;
  f.host.SendKey(ctrlC);
  KeyPress ctrlEnd{kKeyEnd};
  ctrlEnd.ctrl = true;
  f.host.SendKey(ctrlEnd);
  // Only the end mark moves, to the last byte at offset 4095. The start mark is still at 0, so the
  // paste replaces the whole file.
  f.host.Command(Command::MarkEnd);
  KeyPress ctrlV;
  ctrlV.character = 0x16;
  ctrlV.ctrl = true;
  f.host.SendKey(ctrlV);
  // Repaints before the row is read, so that the check below sees the window as it stands after
  // the paste.
  f.host.Paint();

  EXPECT_EQ(f.Contents(), (Bytes{0, 1}));
  // Offset 4095 is gone, and the cursor must return to the last of the two remaining bytes. The
  // top line has to follow, or the window would show only empty lines.
  EXPECT_EQ(f.program.view.cursorOffset, 1u);
  EXPECT_EQ(f.program.view.topLine, 0);
  EXPECT_EQ(f.host.RowText(0, 0, 15), "00000000   0001");
}

struct NoDataCase {
  const char* name;
  bool ours;  // under the Tabulon format, else as text
  Bytes data;
};

void PrintTo(const NoDataCase& c, std::ostream* os) {
  *os << c.name;
}

class PasteNoDataTest : public ::testing::TestWithParam<NoDataCase> {};

TEST_P(PasteNoDataTest, SaysNoDataAvailable) {
  const NoDataCase& c = GetParam();
  ProgramFixture f;
  f.Start(BytesOf("AB"), kInsertModeOn);
  // The same data goes under either the program's own format or the plain text one; Paste must
  // look only at its own format in `data`.
  f.host.clipboard->data[c.ours ? f.program.clipboardFormat : kTextFormat] = c.data;
  f.host.Command(Command::Paste);
  ExpectOnlyMessage(f, "No Data Available in Clipboard", "Tabulon Paste");
  EXPECT_EQ(f.Contents(), BytesOf("AB"));
  EXPECT_FALSE(f.program.document.modified);
}

// The length in a record is not taken on trust. One record claims five bytes but holds two, and
// another has only two bytes where the four-byte length should be; both are treated as no data,
// not pasted in part.
INSTANTIATE_TEST_SUITE_P(Clipboards, PasteNoDataTest,
                         ::testing::Values(NoDataCase{"OnlyText", false, BytesOf("hello")},
                                           NoDataCase{
                                               "LengthClaimsMoreThanTheRecordHolds", true, {5, 0, 0, 0, 'x', 'y'}},
                                           NoDataCase{"RecordShorterThanItsLength", true, {1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain text other programs read: in every base the digits as the dump shows them, and the
// characters of code page 1252 with control and undefined bytes as dots.
TEST(ClipboardTest, CopyAsHexTextAndAsTextPutPlainTextInPlaceOfTheRecord) {
  // Mixes the kinds of byte that text treats differently: 00, 7F and 0A are control characters, 81
  // is undefined in code page 1252, and 80, E9 and FF are printable there. As text, the first four
  // and 0A give dots for 00, 7F, 81 and 0A.
  const Bytes bytes{0x00, 0x41, 0x7F, 0x80, 0x81, 0xE9, 0x0A, 0xFF, 0x20};
  const struct {
    const char* base;
    Command command;
    std::string text;
  } cases[] = {
      {"0", Command::CopyHexText, "00 41 7f 80 81 e9 0a ff 20"},
      {"1", Command::CopyHexText, "000 101 177 200 201 351 012 377 040"},
      {"2", Command::CopyHexText, "00000000 01000001 01111111 10000000 10000001 11101001 00001010 11111111 00100000"},
      {"3", Command::CopyHexText, "000 065 127 128 129 233 010 255 032"},
      {"0", Command::CopyText, ".A.\x80.\xE9.\xFF "},
  };
  for (const auto& c : cases) {
    ProgramFixture f;
    f.Start(bytes, SettingsText({{"Base", c.base}}));
    // Starts with a record on the clipboard to see that it is dropped; if it stayed, a later Paste
    // could insert the old bytes instead of the new text.
    f.host.SetClipboardData(f.program.clipboardFormat, Record("old"));
    f.program.selection = {0, 8};
    f.host.Command(c.command);
    EXPECT_TRUE(f.host.messages.empty()) << c.text;
    EXPECT_TRUE(f.host.clipboard->data.empty()) << c.text;  // the private record gave way
    EXPECT_EQ(f.host.clipboard->text, c.text);
    EXPECT_EQ(f.Contents(), bytes);
    EXPECT_FALSE(f.program.document.modified);
  }
}

// Text from another program: the question, and what each answer pastes where Paste puts bytes.
struct TextPasteCase {
  const char* name;
  // Two characters, the Base digit and then the Insert Mode digit: "01" is hex with insertion
  // allowed, "30" would be decimal with a fixed length.
  const char* settings;  // Base and Insert Mode
  std::string text;      // on the clipboard, in code page 1252
  std::uint32_t start, end;
  int answer;
  std::string question;  // empty: none
  std::string after;
  bool refused;  // the FIXED length message after the question
};

void PrintTo(const TextPasteCase& c, std::ostream* os) {
  *os << c.name;
}

class PasteTextTest : public ::testing::TestWithParam<TextPasteCase> {};

const std::string kFromAnother = "The clipboard holds text from another program.\n";

TEST_P(PasteTextTest, AsksThenPastesDigitsOrCharacters) {
  const TextPasteCase& c = GetParam();
  ProgramFixture f;
  const std::string base(1, c.settings[0]), insert(1, c.settings[1]);
  f.Start(BytesOf("ABCD"), SettingsText({{"Base", base}, {"Insert Mode", insert}}));
  f.host.clipboard->text = c.text;
  f.program.selection = {c.start, c.end};
  // With the cursor on byte 1, inserted bytes appear between A and B. Cases with a selection
  // ignore the cursor.
  Reposition(f.program, Move::To, 1);
  // Answers are queued before the command, because the question opens while it runs. A refused
  // paste opens a second box, which needs its own answer.
  f.host.answers.push_back(c.answer);
  if (c.refused) f.host.answers.push_back(kAnswerOk);
  f.host.Command(Command::Paste);

  ASSERT_EQ(f.host.messages.size(), c.refused ? 2u : 1u);
  EXPECT_EQ(f.host.messages[0].text, kFromAnother + c.question);
  EXPECT_EQ(f.host.messages[0].caption, "Tabulon Paste");
  EXPECT_EQ(f.host.messages[0].style.icon, MessageIcon::Question);
  // Tests whether the question begins with "Yes:". Only then are there two ways to paste, which
  // calls for a third button; otherwise Yes and No are enough.
  EXPECT_EQ(f.host.messages[0].style.buttons,
            c.question.rfind("Yes:", 0) == 0 ? MessageButtons::YesNoCancel : MessageButtons::YesNo);
  if (c.refused) {
    EXPECT_EQ(f.host.messages[1].text, kNoDeletion);
    EXPECT_EQ(f.host.beeps, std::vector<BeepKind>{BeepKind::Warning});
  }
  EXPECT_EQ(f.Contents(), BytesOf(c.after));
  // Holds because no case pastes bytes that leave ABCD as it was.
  EXPECT_EQ(f.program.document.modified, c.after != "ABCD");
  EXPECT_EQ(f.host.clipboard->text, c.text);  // still there for the next paste
}

// The text "78 79 7A" is 8 characters long, spaces included, and its digits make the 3 bytes x, y
// and z.
const std::string kHexQuestion3 =
    "Yes: paste its hex digits as 3 bytes.\nNo: paste its characters as 8 bytes of code page 1252.\nCancel: "
    "paste nothing.";

// Digits are offered only when the whole text reads as bytes in the current base. The single digit
// "a" is the byte 0A, "abc" is neither one byte nor two, and decimal 300 is above 255, so the last
// two are offered as characters only. Under a fixed length the answer decides: over a three-byte
// selection, the three bytes from the digits fit while the eight characters are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteTextTest,
    ::testing::Values(
        TextPasteCase{"HexDigitsAtTheCursor", "01", "78 79 7A", 0, 0, kAnswerYes, kHexQuestion3, "AxyzBCD", false},
        TextPasteCase{"TheSameAsCharacters", "01", "78 79 7A", 0, 0, kAnswerNo, kHexQuestion3, "A78 79 7ABCD", false},
        TextPasteCase{"Cancelled", "01", "78 79 7A", 0, 0, kAnswerCancel, kHexQuestion3, "ABCD", false},
        TextPasteCase{"EscapeOnTheQuestion", "01", "78 79 7A", 0, 0, TestHost::kPressEscape, kHexQuestion3, "ABCD",
                      false},
        TextPasteCase{"UnseparatedDigitsOverTheSelection", "01", "78797a\n", 1, 2, kAnswerYes,
                      "Yes: paste its hex digits as 3 bytes.\nNo: paste its characters as 7 bytes of code page "
                      "1252.\nCancel: paste nothing.",
                      "AxyzD", false},
        TextPasteCase{"OneDigitIsOneByte", "01", "a", 0, 0, kAnswerYes,
                      "Yes: paste its hex digits as 1 byte.\nNo: paste its characters as 1 byte of code page "
                      "1252.\nCancel: paste nothing.",
                      "A\nBCD", false},
        TextPasteCase{"OctalDigitsInOctal", "11", "170 171", 0, 0, kAnswerYes,
                      "Yes: paste its octal digits as 2 bytes.\nNo: paste its characters as 7 bytes of code page "
                      "1252.\nCancel: paste nothing.",
                      "AxyBCD", false},
        TextPasteCase{"NoHexDigitsAsksAboutCharactersOnly", "01", "x\xE9!", 0, 0, kAnswerYes,
                      "Paste its characters as 3 bytes of code page 1252?", "Ax\xE9!BCD", false},
        TextPasteCase{"ThreeHexDigitsAreNoBytes", "01", "abc", 0, 0, kAnswerNo,
                      "Paste its characters as 3 bytes of code page 1252?", "ABCD", false},
        TextPasteCase{"AboveAByteIsNoDigits", "31", "300", 0, 0, kAnswerYes,
                      "Paste its characters as 3 bytes of code page 1252?", "A300BCD", false},
        TextPasteCase{"FixedOverAsManyBytes", "00", "78 79 7A", 1, 3, kAnswerYes, kHexQuestion3, "Axyz", false},
        TextPasteCase{"FixedOverFewerBytes", "00", "78 79 7A", 1, 3, kAnswerNo, kHexQuestion3, "ABCD", true},
        TextPasteCase{"FixedWithoutSelection", "00", "x", 0, 0, kAnswerYes,
                      "Paste its characters as 1 byte of code page 1252?", "ABCD", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClipboardTest, EmptyTextIsNoData) {
  ProgramFixture f;
  f.Start(BytesOf("AB"), SettingsText({{"Insert Mode", "1"}}));
  // The clipboard does hold text here, but of zero length. It must lead to the plain message, not
  // to a question about pasting 0 bytes.
  f.host.clipboard->text = "";
  f.host.Command(Command::Paste);
  ExpectOnlyMessage(f, "No Data Available in Clipboard", "Tabulon Paste");
  EXPECT_EQ(f.Contents(), BytesOf("AB"));
}

// What Copy as Hex Text writes, Paste reads back as the same bytes in every base.
TEST(ClipboardTest, HexTextPastesBackAsTheSameBytesInEveryBase) {
  Bytes all(256);
  // Runs through all 256 values from FF down to 00, so each possible byte makes the trip through
  // text in each base.
  for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(255 - b);
  for (const char* base : {"0", "1", "2", "3"}) {
    ProgramFixture f;
    f.Start(all, SettingsText({{"Base", base}, {"Insert Mode", "1"}}));
    f.program.selection = {0, 255};
    f.host.Command(Command::CopyHexText);
    // Clears the marks so that Paste inserts. With all bytes still selected it would replace them
    // by themselves, and a paste that did nothing would look the same.
    f.program.selection = {0, 0};
    f.host.answers.push_back(kAnswerYes);
    f.host.Command(Command::Paste);  // at the cursor, on byte 0
    // The pasted copy lies in front of the original, and as both are equal the result is the
    // sequence twice over.
    Bytes twice = all;
    twice.insert(twice.end(), all.begin(), all.end());
    EXPECT_EQ(f.Contents(), twice) << base;
  }
}

TEST(ClipboardTest, BytesCopiedInOneWindowArePastedInAnother) {
  ProgramFixture first;
  ProgramFixture second;
  // Both hosts now share one clipboard object, set before either program starts.
  second.host.clipboard = first.host.clipboard;  // one desktop clipboard
  first.Start(BytesOf("hello"));
  second.Start(BytesOf("[]"), kInsertModeOn);
  first.program.selection = {1, 3};
  first.host.Command(Command::Copy);
  // Moves onto the closing bracket, so the three copied bytes go in between the brackets.
  Reposition(second.program, Move::To, 1);
  second.host.Command(Command::Paste);
  EXPECT_EQ(second.Contents(), BytesOf("[ell]"));
}

}  // namespace
}  // namespace tabulon::testing
