// SPDX-License-Identifier: GPL-3.0-or-later
// Long seeded sessions of mixed user actions on one window: keys, characters, the mouse, the scroll
// bar, resizes and every dialog command with random answers. After each step the cursor, the window
// and the document must still agree with each other. The test host fails the session on any dialog
// or question that was not expected.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "output/ascii_export.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"
#include "view/base_layout.h"

namespace tabulon::testing {
namespace {

// One user at one window. Start builds a random document and settings, then each Step carries out
// one random action and checks the state it leaves. Every random choice comes from the one
// generator, so a seed names a whole session, and adding, removing or moving a draw changes what
// follows it for that seed. Actions queue the answers, file choices and dialog scripts that the
// host will need before, or while, the command runs, and must not leave answers behind.
class Session {
 public:
  explicit Session(std::uint32_t seed) : random_(seed) {}

  ProgramFixture f;

  // Has to run once before the first Step, which works on the started program.
  void Start() {
    // Nine of the ten sizes are edges: empty, nearly empty, and both sides of 16 and 1024. The
    // tenth is anything up to 2999, and is drawn even when another one is picked.
    Bytes bytes(Pick({0u, 1u, 2u, 15u, 16u, 17u, 1023u, 1024u, 1025u, Below(3000)}));
    // A quarter of the bytes are forced to zero, so that runs and repeats of one value turn up for
    // the searches.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(Below(4) == 0 ? 0 : Below(256));
    // Three widths in four lie in 1 to 80. The others lie in 0 to 99, so that zero and values
    // above 80 are read from the settings too.
    auto width = [this] { return std::to_string(Chance(4) ? Below(100) : Below(80) + 1); };
    f.Start(bytes, SettingsText({{"Base", std::to_string(Below(5))},
                                 {"Insert Mode", Chance(3) ? "0" : "1"},
                                 {"Font Number", Chance(2) ? "1" : "2"},
                                 {"Base/ASCII Mode", Chance(2) ? "0" : "1"},
                                 {"Decimal Addresses", Chance(3) ? "1" : "0"},
                                 {"Line Numbers", Chance(3) ? "1" : "0"},
                                 {"Hex Width", width()},
                                 {"Octal Width", width()},
                                 {"Binary Width", width()},
                                 {"Decimal Width", width()}}));
  }

  // One random action, then the invariants. Returns false once something failed.
  bool Step(int index) {
    // The action has already run when its name comes back. The text serves only the log and the
    // trail of a failure.
    std::string action = RandomAction();
    if (std::getenv("TABULON_SESSION_LOG")) std::fprintf(stderr, "%d: %s\n", index, action.c_str());
    recent_.push_back(action);
    // Now and then the whole window is drawn from the state as it stands.
    if (Chance(20)) f.host.Paint();
    // What the host logged is dropped at each step, so it does not pile up over thousands of them.
    f.host.log.Clear();
    if (recent_.size() > 12) recent_.pop_front();
    Check();
    // A failed ASSERT in Check leaves only Check, so the result is asked for here. This also
    // catches failures that the host reported during the action itself.
    if (::testing::Test::HasFailure()) {
      std::string trail;
      for (const auto& a : recent_) trail += "\n  " + a;
      ADD_FAILURE() << "after step " << index << ", the last actions:" << trail;
      return false;
    }
    return true;
  }

 private:
  std::mt19937 random_;
  std::deque<std::string> recent_;

  // Gives 0 to n - 1, and n must be at least 1: at 0 the subtraction wraps to 4294967295 and the
  // draw covers the full range. Callers that pass a document size add to it for this reason.
  std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random_); }
  // True once in inN draws on average, so Chance(1) is always true.
  bool Chance(int inN) { return Below(static_cast<std::uint32_t>(inN)) == 0; }
  // The list must not be empty. An item written twice is twice as likely. The result is a copy,
  // since the list itself lasts only as long as the call.
  template <typename T>
  T Pick(std::initializer_list<T> items) {
    return *(items.begin() + Below(static_cast<std::uint32_t>(items.size())));
  }

  void Check() {
    const Program& p = f.program;
    const std::uint32_t size = p.document.size;
    // Read anew at each step, because the action may have changed the base or the width.
    const int perLine = p.layout().bytesPerLine;
    // This has to stop the check, since the divisions below would otherwise be by zero.
    ASSERT_GT(perLine, 0);
    if (size == 0) {
      EXPECT_EQ(p.view.cursorOffset, 0u);
    } else {
      // The cursor stands on a byte, never behind the last one. An empty document has no such
      // byte, so there it must be 0.
      EXPECT_LT(p.view.cursorOffset, size);
    }
    // With 16 bytes to a line, offset 37 must be at column 5 of row 2.
    EXPECT_EQ(p.view.cursorColumn, static_cast<std::int32_t>(p.view.cursorOffset % perLine));
    EXPECT_EQ(p.view.cursorRow, static_cast<std::int32_t>(p.view.cursorOffset / perLine));
    EXPECT_GE(p.view.topLine, 0);
    EXPECT_EQ(p.view.lineCount, static_cast<std::int32_t>(LineCount(size, p.layout())));
    EXPECT_TRUE(size == 0 || p.document.pieces != nullptr);
    // An answer left over means that a question the action counted on was never asked, and it
    // would be given to some later question instead.
    EXPECT_TRUE(f.host.answers.empty());
  }

  // --- Typed numbers and texts ------------------------------------------------------------------

  std::string Number() {
    // The texts mix the limits of 32 bits, values too large for them, offsets around the end of
    // the document, relative forms with "@" and texts that are no number. The same text may meet a
    // field set to decimal or to the other radix.
    const std::uint32_t size = f.program.document.size;
    switch (Below(12)) {
      case 0:
        return "";
      case 1:
        return "-" + std::to_string(Below(5000));
      case 2:
        return "4294967295";
      case 3:
        return "99999999999999";
      case 4:
        return "7fffffff";
      case 5:
        return "ffffffff";
      case 6:
        return std::to_string(size);
      case 7:
        // An empty document has no last offset, and size - 1 would wrap.
        return std::to_string(size == 0 ? 0 : size - 1);
      case 8:
        // Reaches up to two past the size, and the added 3 keeps the range from being empty when
        // the document is.
        return "@" + std::to_string(Below(size + 3));
      case 9:
        return "@-1";
      case 10:
        return Pick<const char*>({"x", " 12", "0x10", "1e3", "abc", "@"});
      default:
        return std::to_string(Below(size + 40));
    }
  }

  std::string Text() {
    switch (Below(8)) {
      case 0:
        return "";
      case 1:
        // Values at or just past what a type holds: 256 for a byte, -129 for a signed one, 65536
        // for 16 bits, and 1e39 for a float, which ends near 3.4e38.
        return Pick<const char*>({"-1", "255", "256", "-129", "65536", "3.5", "-1e300", "1e39", "nan"});
      case 2:
        return Pick<const char*>({"0 1 2", "ff ff", "a", "zz", "12345", "0a0b0c0d0e0f", " "});
      default: {
        std::string s;
        const std::uint32_t n = Below(6) + 1;
        for (std::uint32_t i = 0; i < n; ++i) s += "0123456789abcdefABZ -+.@\x01\xe9"[Below(23)];
        return s;
      }
    }
  }

  // A user cannot press a disabled control, so the random script passes over it.
  void ClickIfEnabled(ScriptedDialog& d, int id) {
    if (d.Enabled(id)) d.Click(id);
  }
  void TypeIfEnabled(ScriptedDialog& d, int id, const std::string& text) {
    if (d.Enabled(id)) d.Type(id, text);
  }
  // OK, and Cancel when the dialog refused what was typed.
  static void Finish(ScriptedDialog& d) {
    // A refused OK leaves the dialog open, and it has to be closed some way before the script
    // ends.
    d.Ok();
    if (!d.Ended()) d.Cancel();
  }
  // Finish ends the dialog in either case, so only the result tells OK from Cancel.
  static bool Accepted(ScriptedDialog& d) { return d.Ended() && d.Result() == 1; }

  // Shared by the dialogs that take a range. The export dialog has its own id for the offset,
  // which is why that one is passed in. The rows are left alone often enough for the dialog's own
  // values to be used as well.
  void RangeRows(ScriptedDialog& d, int offsetField) {
    if (Chance(3)) TypeIfEnabled(d, offsetField, Number());
    if (Chance(3)) TypeIfEnabled(d, ids::range::kCount, Number());
    if (Chance(4)) ClickIfEnabled(d, Pick({ids::range::kOffsetRadix, ids::range::kOffsetDecimal}));
    if (Chance(4)) ClickIfEnabled(d, Pick({ids::range::kCountRadix, ids::range::kCountDecimal}));
  }

  void QueueOutputFile(const char* stem) {
    // Two names for each stem, so outputs soon meet a file written earlier in the session.
    f.host.saveChoices.push_back(FileChoice{f.host.Path(std::string(stem) + std::to_string(Below(2)) + ".txt"), ""});
  }

  // --- Commands with dialogs ----------------------------------------------------------------------

  void Goto() {
    // The script is registered first and runs later, while the command in Run has the dialog open.
    // The other dialog actions work the same way.
    f.host.ExpectDialog("Goto", [this](ScriptedDialog& d) {
      d.Type(ids::go_to::kOffset, Number());
      if (Chance(3)) d.Click(Pick({ids::go_to::kDecimal, ids::go_to::kRadix}));
      if (Chance(3)) d.Click(Pick({ids::go_to::kAbsolute, ids::go_to::kRelative}));
      Finish(d);
    });
    Run(Command::Goto);
  }

  void BlockFill() {
    f.host.ExpectDialog("BlockFill", [this](ScriptedDialog& d) {
      RangeRows(d, ids::range::kOffset);
      if (Chance(2)) d.Type(ids::block_fill::kText, Text());
      if (Chance(2)) d.Click(ids::format::kFirst + static_cast<int>(Below(10)));
      Finish(d);
    });
    Run(Command::BlockFill);
  }

  void BlockDelete() {
    f.host.ExpectDialog("BlockDelete", [this](ScriptedDialog& d) {
      RangeRows(d, ids::range::kOffset);
      Finish(d);
    });
    Run(Command::BlockDelete);
  }

  void PrintToFile() {
    f.host.ExpectDialog("HexPrint", [this](ScriptedDialog& d) {
      if (Chance(3)) d.Click(ids::range::kEntireFile);
      RangeRows(d, ids::range::kOffset);
      Finish(d);
      // The file name is queued only after an accepted dialog. After a cancelled one it would wait
      // for some later command that asks for a file.
      if (Accepted(d)) QueueOutputFile("dump");
    });
    Run(Command::PrintToFile);
  }

  void Export() {
    f.host.ExpectDialog("ASCII_Export", [this](ScriptedDialog& d) {
      RangeRows(d, ids::ascii_export::kOffset);
      if (Chance(3)) d.Type(ids::ascii_export::kSkip, Number());
      if (Chance(4)) d.Click(Pick({ids::ascii_export::kSkipRadix, ids::ascii_export::kSkipDecimal}));
      if (Chance(2)) d.Click(ids::format::kFirst + static_cast<int>(Below(8)));
      if (Chance(3)) d.Click(Pick({110, 120}));
      if (Chance(3)) d.Click(Pick({121, 122, 123}));
      Finish(d);
      // The script stops here when the export was cancelled, so neither a file name nor a second
      // dialog is prepared.
      if (!Accepted(d)) return;
      const std::string path = f.host.Path("export" + std::to_string(Below(2)) + ".txt");
      f.host.saveChoices.push_back(FileChoice{path, ""});
      // The second dialog is expected only when the chosen file is already there. Its script is
      // registered from inside the first one, when the path is known.
      if (std::filesystem::exists(path)) {
        const int choice = Pick<int>({kExportReplace, kExportAppendBelow, kExportSideBySide, ids::kCancel});
        f.host.ExpectDialog("Export_Exists", [choice](ScriptedDialog& e) { e.Command(choice); });
      }
    });
    Run(Command::Export);
  }

  void SearchControls(ScriptedDialog& d) {
    if (Chance(2)) d.Click(ids::format::kFirst + static_cast<int>(Below(10)));
    if (Chance(3)) d.Click(Pick({ids::search::kGlobal, ids::search::kSelected}));
    if (Chance(3)) d.Click(Pick({ids::search::kForward, ids::search::kBackward}));
    if (Chance(3)) d.Click(Pick({ids::search::kFromCursor, ids::search::kEntireScope}));
    if (Chance(3)) ClickIfEnabled(d, Pick({ids::search::kAnsi, ids::search::kUnicode}));
    if (Chance(3)) d.Click(ids::search::kCaseSensitive);
  }

  void Search() {
    f.host.ExpectDialog("Find", [this](ScriptedDialog& d) {
      d.Type(ids::search::kFind, Text());
      SearchControls(d);
      Finish(d);
    });
    Run(Command::Search);
  }

  void Replace() {
    f.host.ExpectDialog("Replace", [this](ScriptedDialog& d) {
      d.Type(ids::search::kFind, Text());
      d.Type(ids::search::kNewText, Text());
      SearchControls(d);
      if (Chance(2)) d.Click(ids::search::kPrompt);
      Finish(d);
      if (Accepted(d) && d.Checked(ids::search::kPrompt)) QueueReplaceAnswers();
    });
    Run(Command::Replace);
    // How many matches will ask cannot be known beforehand, so the answers not used are dropped
    // before Check looks for leftovers.
    f.host.answers.clear();
  }

  // Answers for the question at each match, the last one ending the replacing.
  void QueueReplaceAnswers() {
    // Yes is twice as likely as No. The Cancel behind the sixty answers ends a replacing with more
    // matches than that at its 61st question.
    for (int i = 0; i < 60; ++i) f.host.answers.push_back(Pick({kAnswerYes, kAnswerYes, kAnswerNo}));
    f.host.answers.push_back(kAnswerCancel);
  }

  // Search Next repeats a prompted replacing too.
  void SearchNext() {
    // The last search may have been a plain one that asks nothing, so the answers are queued on
    // suspicion and cleared afterwards.
    QueueReplaceAnswers();
    f.host.Command(Command::SearchNext);
    f.host.answers.clear();
  }

  void DisplayWidth() {
    f.host.ExpectDialog("SetDisplayWidth", [this](ScriptedDialog& d) {
      // One width in six is an arbitrary number or no number at all, and the rest lie in 1 to 80.
      d.Type(ids::display_width::kWidth, Chance(6) ? Number() : std::to_string(Below(80) + 1));
      Finish(d);
    });
    Run(Command::SetDisplayWidth);
  }

  void New() {
    // The question comes only for a changed document. Queued without that test, the answer would
    // be left over and fail Check.
    if (f.program.document.modified) f.host.answers.push_back(kAnswerNo);
    f.host.SendKey(KeyPress{kKeyF4});
  }

  void Print() {
    f.host.ExpectDialog("HexPrint", [this](ScriptedDialog& d) {
      if (Chance(3)) d.Click(ids::range::kEntireFile);
      RangeRows(d, ids::range::kOffset);
      Finish(d);
      if (Accepted(d)) {
        PrinterSpec printer;
        // Half of the printers get a random page, which may be as small as zero in either
        // direction.
        if (Chance(2)) printer.page = Size{static_cast<int>(Below(3000)), static_cast<int>(Below(3000))};
        f.host.printers.push_back(printer);
      }
    });
    Run(Command::Print);
  }

  void SaveSelection() {
    // With an empty selection no name is queued, since it would be left for a later save to pick
    // up.
    if (f.program.selection.NonEmpty()) f.host.saveChoices.push_back(FileChoice{f.host.Path("selection.bin"), ""});
    f.host.Command(Command::SaveSelection);
  }

  // Another file, the selection or an output written earlier among them, or one that is empty or missing.
  void Open() {
    // Apart from test.bin and empty.bin, these files exist only if an earlier action wrote them,
    // so opening a missing file is tried as well.
    const std::string name = Pick<const char*>({"test.bin", "selection.bin", "dump0.txt", "export1.txt", "empty.bin"});
    if (name == "empty.bin") WriteFileBytes(f.host.Path(name), {});
    if (f.program.document.modified) f.host.answers.push_back(kAnswerNo);
    f.host.openChoices.push_back(FileChoice{f.host.Path(name), ""});
    f.host.SendKey(KeyPress{kKeyF3});
  }

  // A value typed into one of the inspector fields, written back with Enter.
  void FieldValue() {
    // One to eight presses of Tab decide which field gets the text.
    const std::uint32_t tabs = Below(8) + 1;
    for (std::uint32_t i = 0; i < tabs; ++i) f.host.SendKey(KeyPress{kKeyTab});
    f.host.TypeText(Text());
    // One time in five Escape is pressed in place of Enter.
    f.host.SendKey(KeyPress{Chance(5) ? kKeyEscape : kKeyEnter});
  }

  // One key pressed many times over: documents shrink to nothing, grow again and run off their ends.
  void Burst() {
    KeyPress key{Pick({kKeyDelete, kKeyBackspace, kKeyInsert, kKeyRight, kKeyDown, kKeyPageDown, kKeyUp})};
    // Between 3 and 26 presses of the same key.
    const std::uint32_t n = Below(24) + 3;
    for (std::uint32_t i = 0; i < n; ++i) f.host.SendKey(key);
  }

  // --- Plain input ------------------------------------------------------------------------------------

  void Key() {
    const int keys[] = {kKeyLeft,   kKeyRight,  kKeyUp,        kKeyDown, kKeyPageUp, kKeyPageDown,
                        kKeyInsert, kKeyDelete, kKeyBackspace, kKeyTab,  kKeyEnter,  kKeyEscape};
    KeyPress key{keys[Below(std::size(keys))]};
    if (Chance(8)) key = KeyPress{Pick({kKeyHome, kKeyEnd, kKeyPageUp, kKeyPageDown}), -1, true};
    f.host.SendKey(key);
  }

  void AltKey() {
    const char letters[] = {'h', 'o', 'b', 'd', '0', '3', 'l', 'm', 'w', '1', '2'};
    KeyPress key;
    key.character = letters[Below(std::size(letters))];
    key.alt = true;
    f.host.SendKey(key);
  }

  void Characters() {
    std::string s;
    const std::uint32_t n = Below(4) + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
      switch (Below(6)) {
        case 0:
          s += static_cast<char>(Below(32));
          break;  // control characters, Cut/Copy/Paste among them
        case 1:
          s += Pick({'+', '-'});
          break;
        // Any letter, not just the hex digits, so that refused characters are typed too.
        case 2:
          s += static_cast<char>('a' + Below(26));
          break;
        case 3:
          s += static_cast<char>(Below(256));
          break;
        // Two of the six draws end here, so at least a third of the characters are hex digits.
        default:
          s += "0123456789abcdef"[Below(16)];
          break;
      }
    }
    f.host.TypeText(s);
  }

  void Mouse() {
    const Size client = f.host.ClientSize();
    // Points run from 10 to the left of the window to 29 past its width: for a width of 640, from
    // -10 to 669. The height is treated alike.
    const int x = static_cast<int>(Below(static_cast<std::uint32_t>(client.width + 40))) - 10;
    const int y = static_cast<int>(Below(static_cast<std::uint32_t>(client.height + 40))) - 10;
    f.host.MouseDown(Chance(3) ? MouseButton::Right : MouseButton::Left, x, y, Chance(3));
  }

  void Resize() {
    Size size{static_cast<int>(Below(700)), static_cast<int>(Below(400))};
    // One size in four is at most two wide, too narrow for even a single character.
    if (Chance(4)) size = Size{static_cast<int>(Below(3)), static_cast<int>(Below(40))};
    f.host.Resize(size, Chance(10) ? kSizeMinimized : kSizeRestored);
  }

  // A command whose dialog may not open: refusals (a FIXED length file, an empty document) come first.
  void Run(Command command) {
    f.host.Command(command);
    // A command that refused has left its script unused. It is dropped here so that it cannot meet
    // the next dialog.
    f.host.ForgetDialogScripts();
  }

  std::string RandomAction() {
    // One draw out of 100 picks the kind of action. The limits below add up, so each share is the
    // distance to the limit before: 22 for characters, 20 for keys, and 23 for the table of
    // commands between 65 and 88. A new kind takes its share from its neighbours.
    const std::uint32_t roll = Below(100);
    if (roll < 22) {
      Characters();
      return "characters";
    }
    if (roll < 42) {
      Key();
      return "key";
    }
    if (roll < 47) {
      AltKey();
      return "alt key";
    }
    if (roll < 53) {
      Mouse();
      return "mouse";
    }
    if (roll < 58) {
      const int code = static_cast<int>(Below(9));
      // One position in five is drawn from -5000 to 14999, and the others from 0 to 10000.
      const int thumb = Chance(5) ? static_cast<int>(Below(20000)) - 5000 : static_cast<int>(Below(10001));
      f.host.Scroll(code, thumb);
      return "scroll " + std::to_string(code) + " " + std::to_string(thumb);
    }
    if (roll < 61) {
      Resize();
      return "resize";
    }
    if (roll < 65) {
      f.host.Command(Pick({Command::MarkStart, Command::MarkEnd}));
      return "mark";
    }
    // Pairs a member function with the name that goes into the trail, so that a new action needs
    // just one more row in the table.
    struct Named {
      void (Session::*run)();
      const char* name;
    };
    static const Named commands[] = {
        {&Session::Goto, "goto"},
        {&Session::BlockFill, "block fill"},
        {&Session::BlockDelete, "block delete"},
        {&Session::PrintToFile, "print to file"},
        {&Session::Export, "export"},
        {&Session::Search, "search"},
        {&Session::Replace, "replace"},
        {&Session::DisplayWidth, "display width"},
        {&Session::New, "new"},
        {&Session::SearchNext, "search next"},
        {&Session::Print, "print"},
        {&Session::SaveSelection, "save selection"},
        {&Session::Open, "open"},
        {&Session::FieldValue, "field value"},
        {&Session::Burst, "burst"},
    };
    if (roll < 88) {
      const Named& c = commands[Below(std::size(commands))];
      // New and Open replace the document, and with it the state that earlier steps built up. They
      // go through once in four picks, which comes to about 15 times in 2000 steps.
      if ((c.run == &Session::New || c.run == &Session::Open) && !Chance(4)) return "no new or open";
      (this->*c.run)();
      return c.name;
    }
    // These are sent without a dialog script, so they do not go through Run.
    const Command command = Pick(
        {Command::Checksum, Command::BooleanNot, Command::Copy, Command::Cut, Command::Paste, Command::BytesSwapped});
    f.host.Command(command);
    return "command " + std::to_string(static_cast<int>(command));
  }
};

// TABULON_SESSION_SEEDS=first:count runs other seeds; TABULON_SESSION_LOG prints every action.
TEST(SessionTest, MixedActionsKeepCursorWindowAndDocumentConsistent) {
  std::vector<std::uint32_t> seeds = {1, 7, 42};
  const int steps = 2000;
  if (const char* range = std::getenv("TABULON_SESSION_SEEDS")) {
    unsigned first = 0, count = 0;
    // "100:5" runs the seeds 100 to 104. A text without two numbers leaves the three standard
    // seeds in place.
    if (std::sscanf(range, "%u:%u", &first, &count) == 2) {
      seeds.clear();
      for (unsigned s = first; s < first + count; ++s) seeds.push_back(s);
    }
  }
  for (std::uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A new session for each seed, so that it runs the same alone as after others.
    Session session(seed);
    session.Start();
    // A start that failed ends the test before any step can add failures of its own.
    ASSERT_FALSE(HasFailure());
    for (int i = 0; i < steps; ++i) {
      // The first failure ends the whole test, and the seeds after it are not run.
      if (!session.Step(i)) return;
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
