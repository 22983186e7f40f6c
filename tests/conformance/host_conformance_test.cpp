// SPDX-License-Identifier: GPL-3.0-or-later
// What the user sees of the host: the answers of message boxes and dialogs to their keys, where each
// key of the main window goes, and the scroll bar's thumb. Compiled into both test programs; each
// instantiates it with its own host's driver.
#include "conformance/host_conformance.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "document/spans.h"
#include "platform/dialog.h"

namespace tabulon::conformance {

KeyPress Typed(char c) {
  KeyPress k;
  unsigned char u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) k.virtualKey = std::toupper(u);
  if (std::isdigit(u)) k.virtualKey = u;
  k.character = u;
  k.shift = std::isupper(u) != 0;
  return k;
}

KeyPress Alt(char c) {
  KeyPress k = Typed(c);
  k.alt = true;
  return k;
}

KeyPress Ctrl(char letter) {
  KeyPress k;
  k.virtualKey = std::toupper(static_cast<unsigned char>(letter));
  k.character = k.virtualKey - 'A' + 1;
  k.ctrl = true;
  return k;
}

KeyPress Key(int virtualKey) {
  KeyPress k;
  k.virtualKey = virtualKey;
  switch (virtualKey) {
    case kKeyTab:
    case kKeyEnter:
    case kKeyEscape:
    case kKeyBackspace:
      k.character = virtualKey;  // these keys give the control character of their own number
      break;
    default:
      break;
  }
  return k;
}

KeyPress CtrlKey(int virtualKey) {
  KeyPress k;
  k.virtualKey = virtualKey;
  k.ctrl = true;
  return k;
}

namespace {

// The document's bytes as they stand.
Bytes DocumentBytes(const Program& program) {
  Bytes bytes(static_cast<std::size_t>(program.document.size));
  ReadBytes(program.document, 0, bytes);
  return bytes;
}

constexpr int kS8 = 300, kU8 = 304, kFp64 = 328;

Bytes Counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

// --- Message boxes and dialogs ---------------------------------------------------------------------

TEST_P(HostConformance, EscapeAnswersAMessageBoxWithItsCancelOrNoOrOk) {
  struct Case {
    MessageButtons buttons;
    int answer;
  } cases[] = {
      {MessageButtons::Ok, kAnswerOk},
      {MessageButtons::YesNo, kAnswerNo},
      {MessageButtons::YesNoCancel, kAnswerCancel},
  };
  for (const Case& c : cases) {
    driver->EscapeNextMessageBox();
    EXPECT_EQ(driver->host().MessageBox("Save?", "Tabulon", {MessageIcon::Question, c.buttons, false}), c.answer)
        << static_cast<int>(c.buttons);
  }
}

// Plain text and the private record take each other's place on the clipboard, and text comes back in
// code page 1252 with a character the code page lacks as '?'.
TEST_P(HostConformance, ClipboardTextAndThePrivateRecordReplaceEachOther) {
  Host& host = driver->host();
  const int format = host.RegisterClipboardFormat("Tabulon");
  const std::string text = "41 42\n\xE9\x80 \xFF";  // e acute, the euro sign, y diaeresis
  ASSERT_TRUE(host.SetClipboardText(text));
  EXPECT_EQ(host.GetClipboardText(), text);
  EXPECT_FALSE(host.ClipboardHasFormat(format));

  ASSERT_TRUE(host.SetClipboardData(format, Bytes{1, 0, 0, 0, 'x'}));
  EXPECT_TRUE(host.ClipboardHasFormat(format));
  EXPECT_FALSE(host.GetClipboardText());

  ASSERT_TRUE(host.SetClipboardText("copied"));
  EXPECT_FALSE(host.ClipboardHasFormat(format));
  EXPECT_EQ(host.GetClipboardText(), "copied");
}

// Ends the dialog with the id of whatever command arrives, so that the result tells which one came.
class EndingProcedure : public DialogProcedure {
 public:
  int focus = kNoControlId;  // a control the procedure gives the focus when the dialog opens
  std::vector<int> commands;
  void OnInit(DialogHandle& dialog) override {
    if (focus != kNoControlId) dialog.SetFocus(focus);
  }
  void OnCommand(DialogHandle& dialog, int id) override {
    commands.push_back(id);
    dialog.End(id);
  }
};

DialogTemplate EditOkCancel() {
  DialogTemplate t{"Sample", "Tabulon Sample", 6, 15, 120, 60, "MS Sans Serif", 8, {}};
  t.controls = {
      {200, ControlKind::StaticLeft, "&Offset", 8, 10, 30, 8, kControlNoWrap},
      {103, ControlKind::Edit, "", 40, 8, 64, 12, kControlTabStop | kControlBorder | kControlAutoHScroll},
      {1, ControlKind::DefaultPushButton, "OK", 10, 36, 40, 14, kControlTabStop},
      {2, ControlKind::PushButton, "Cancel", 60, 36, 40, 14, kControlTabStop},
  };
  return t;
}

// Keeps what the edit of EditOkCancel held when OK came.
class ReadingProcedure : public DialogProcedure {
 public:
  std::string text;
  void OnInit(DialogHandle&) override {}
  void OnCommand(DialogHandle& dialog, int id) override {
    if (id == kDialogOk) text = dialog.GetText(103);
    dialog.End(id);
  }
};

// Three choices and Cancel, the default one not first: the first button has the focus when it opens.
DialogTemplate ThreeChoices() {
  DialogTemplate t{"Choices", "Tabulon Choices", 0, 0, 109, 112, "MS Sans Serif", 8, {}};
  t.controls = {
      {110, ControlKind::StaticCenter, "File Exists!", 4, 8, 101, 20, kControlNone},
      {103, ControlKind::PushButton, "Append side-by-side", 14, 36, 81, 14, kControlTabStop},
      {102, ControlKind::PushButton, "Append below", 14, 54, 81, 14, kControlTabStop},
      {101, ControlKind::DefaultPushButton, "Replace", 14, 72, 81, 14, kControlTabStop},
      {2, ControlKind::PushButton, "Cancel", 14, 90, 81, 14, kControlTabStop},
  };
  return t;
}

TEST_P(HostConformance, DialogKeysAndTheCloseBoxSendTheirCommands) {
  using Gesture = HostDriver::DialogGesture;
  struct Case {
    const char* name;
    DialogTemplate dialog;
    int focus;
    Gesture gesture;
    int result;
  } cases[] = {
      {"Enter in the edit: OK", EditOkCancel(), kNoControlId, Gesture::Enter, 1},
      {"Escape: Cancel", EditOkCancel(), kNoControlId, Gesture::Escape, 2},
      {"close box: Cancel", EditOkCancel(), kNoControlId, Gesture::CloseBox, 2},
      {"Enter on the focused Cancel button", EditOkCancel(), 2, Gesture::Enter, 2},
      {"Enter on the first button, not the default one", ThreeChoices(), kNoControlId, Gesture::Enter, 103},
      {"Escape with no edit", ThreeChoices(), kNoControlId, Gesture::Escape, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingProcedure procedure;
    procedure.focus = c.focus;
    driver->NextDialog(c.dialog.name, c.gesture);
    EXPECT_EQ(driver->host().RunDialog(c.dialog, procedure), c.result);
    EXPECT_EQ(procedure.commands, std::vector<int>{c.result});
  }
}

TEST_P(HostConformance, ADialogHandsBackAtMost255CharactersOfATypedText) {
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\u00e9";
  struct Case {
    const char* name;
    std::string typed;
    std::string handed;
  } cases[] = {
      {"200 characters of two bytes each: all of them", accents, accents},
      {"300 letters: the first 255", std::string(300, 'a'), std::string(255, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadingProcedure procedure;
    driver->NextDialogTyping("Sample", 103, c.typed);
    EXPECT_EQ(driver->host().RunDialog(EditOkCancel(), procedure), kDialogOk);
    EXPECT_EQ(procedure.text, c.handed);
  }
}

// --- Keys of the main window -----------------------------------------------------------------------

// Each key case starts a fresh program with the cursor on byte 1 of 30 31 32 ...
TEST_P(HostConformance, KeysInTheDumpGoToTheTableFirstThenTypeACharacter) {
  struct Case {
    const char* name;
    bool ascii;  // ASCII mode, else digit mode in Hex
    std::vector<KeyPress> keys;
    std::uint8_t byte1;
    std::uint32_t cursor;
  } cases[] = {
      {"two hex digits", false, {Typed('4'), Typed('1')}, 0x41, 2},
      {"capital and small digits", false, {Typed('A'), Typed('b')}, 0xAB, 2},
      {"plus", false, {Typed('+')}, 0x32, 2},
      {"Alt and a digit is no digit", false, {Alt('4'), Typed('4'), Typed('1')}, 0x41, 2},
      {"a letter", true, {Typed('q')}, 'q', 2},
      {"a capital", true, {Typed('Q')}, 'Q', 2},
      {"Alt and a letter no table holds types nothing", true, {Alt('q')}, 0x31, 1},
      {"Escape is a character in the dump", true, {Key(kKeyEscape)}, 0x1B, 2},
      {"Ctrl and a letter types its control character", true, {Ctrl('h')}, 0x08, 2},
      {"Backspace is a command, not character 8", true, {Key(kKeyBackspace)}, 0x31, 0},
      {"Enter is a command, not character 13", true, {Key(kKeyEnter)}, 0x31, 1},
      {"arrows are commands", true, {Key(kKeyRight), Key(kKeyLeft), Key(kKeyRight)}, 0x31, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Bytes bytes{0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37};
    driver->Start(bytes);
    Program& program = driver->program();
    if (c.ascii) driver->Press(Alt('m'));
    ASSERT_EQ(program.settings.asciiMode, c.ascii ? 1 : 0);
    driver->Press(Key(kKeyRight));
    for (const KeyPress& key : c.keys) driver->Press(key);
    bytes[1] = c.byte1;
    EXPECT_EQ(DocumentBytes(program), bytes);
    EXPECT_EQ(program.view.cursorOffset, c.cursor);
    EXPECT_EQ(driver->host().GetFocus(), (Focus{Focus::Dump, 0}));
  }
}

TEST_P(HostConformance, TabSelectsAFieldsTextSoTypingReplacesItAndEnterWritesIt) {
  driver->Start({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48});
  Host& host = driver->host();
  driver->Press(Key(kKeyTab));
  ASSERT_EQ(host.GetFocus(), (Focus{Focus::Field, kS8}));
  EXPECT_EQ(host.GetFieldText(kS8), "65");
  driver->Press(Typed('-'));
  driver->Press(Typed('1'));
  EXPECT_EQ(host.GetFieldText(kS8), "-1") << "the selected value was replaced";
  driver->Press(Key(kKeyEnter));
  EXPECT_EQ(ByteAt(driver->program().document, 0), 0xFF);
  EXPECT_EQ(host.GetFocus(), (Focus{Focus::Dump, 0}));
  EXPECT_EQ(host.GetFieldText(kU8), "255");

  // Tab walks the dump, the eight fields and back to the dump.
  for (int id = kS8; id <= kFp64; id += 4) {
    driver->Press(Key(kKeyTab));
    EXPECT_EQ(host.GetFocus(), (Focus{Focus::Field, id}));
  }
  driver->Press(Key(kKeyTab));
  EXPECT_EQ(host.GetFocus(), (Focus{Focus::Dump, 0}));
}

TEST_P(HostConformance, EditingKeysStayInTheField) {
  driver->Start({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48});
  Host& host = driver->host();
  driver->Press(Key(kKeyTab));
  // The value "65" is selected with the text cursor at its end: Left leaves the selection one
  // character from there.
  struct Step {
    KeyPress key;
    const char* text;  // the field's text after the key
  } steps[] = {
      {Key(kKeyLeft), "65"},   {Typed('1'), "615"},        {Key(kKeyDelete), "61"},  {Key(kKeyHome), "61"},
      {Key(kKeyDelete), "1"},  {Typed('2'), "21"},         {Key(kKeyEnd), "21"},     {Key(kKeyBackspace), "2"},
      {Typed('1'), "21"},      {Key(kKeyBackspace), "2"},  {Key(kKeyBackspace), ""}, {Typed('1'), "1"},
      {Typed('2'), "12"},      {Key(kKeyLeft), "12"},      {Typed('3'), "132"},      {Key(kKeyBackspace), "12"},
      {Key(kKeyHome), "12"},   {Key(kKeyDelete), "2"},     {Key(kKeyRight), "2"},    {Typed('5'), "25"},
      {Key(kKeyInsert), "25"}, {Alt('q'), "25"},           {Key(kKeyLeft), "25"},    {Key(kKeyEnd), "25"},
      {Typed('0'), "250"},     {Key(kKeyBackspace), "25"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    driver->Press(s.key);
    EXPECT_EQ(host.GetFieldText(kS8), s.text);
    EXPECT_EQ(host.GetFocus(), (Focus{Focus::Field, kS8}));
    EXPECT_EQ(driver->program().view.cursorOffset, 0u) << "the dump's cursor stays";
  }
  EXPECT_EQ(ByteAt(driver->program().document, 0), 0x41) << "nothing written before Enter";
  driver->Press(Key(kKeyEnter));
  EXPECT_EQ(ByteAt(driver->program().document, 0), 25);
}

// Ctrl with the keys the accelerator table leaves to a field: word moves and word deletions from the
// text cursor, Ctrl+Insert copying a selected text in place of what was on the clipboard, and Escape,
// Up, Down and Enter changing nothing. Each case starts from the field's value selected by Tab, or
// from a typed text with the text cursor at its start or end; a typed "|" then shows where the text
// cursor stands (and replaces a selection that is left).
TEST_P(HostConformance, CtrlKeysInAFieldMoveAndDeleteByWords) {
  struct Case {
    const char* typed;  // nothing: the value "65" selected
    bool fromStart;
    int key;
    int times;
    const char* text;       // the field's text after the keys
    const char* thenTyped;  // and after typing "|"
  } cases[] = {
      {nullptr, false, kKeyEscape, 1, "65", "|"},
      {nullptr, false, kKeyUp, 1, "65", "|"},
      {nullptr, false, kKeyDown, 1, "65", "|"},
      {nullptr, false, kKeyEnter, 1, "65", "|"},
      {nullptr, false, kKeyInsert, 1, "65", "|"},
      {nullptr, false, kKeyDelete, 1, "", "|"},
      {nullptr, false, kKeyBackspace, 1, "65", "|65"},
      {nullptr, false, kKeyLeft, 1, "65", "|65"},
      {nullptr, false, kKeyRight, 1, "65", "65|"},
      {"-1.5e+3 x", false, kKeyLeft, 1, "-1.5e+3 x", "-1.5e+3 |x"},
      {"-1.5e+3 x", false, kKeyLeft, 2, "-1.5e+3 x", "-1.5e+|3 x"},
      {"-1.5e+3 x", false, kKeyLeft, 9, "-1.5e+3 x", "|-1.5e+3 x"},
      {"-1.5e+3 x", true, kKeyRight, 1, "-1.5e+3 x", "-|1.5e+3 x"},
      {"-1.5e+3 x", true, kKeyRight, 6, "-1.5e+3 x", "-1.5e+3 |x"},
      {"-1.5e+3 x", false, kKeyBackspace, 1, "-1.5e+3 ", "-1.5e+3 |"},
      {"-1.5e+3 x", false, kKeyBackspace, 3, "-1.5e", "-1.5e|"},
      {"-1.5e+3 x", true, kKeyDelete, 2, ".5e+3 x", "|.5e+3 x"},
      {"12  -- 3", true, kKeyRight, 1, "12  -- 3", "12  |-- 3"},
      {"12  -- 3", false, kKeyLeft, 2, "12  -- 3", "12  |-- 3"},
      {" a_b ", false, kKeyLeft, 1, " a_b ", " |a_b "},
      {" a_b ", true, kKeyDelete, 1, "a_b ", "|a_b "},
      {"ab", true, kKeyBackspace, 1, "ab", "|ab"},
      {"ab", false, kKeyDelete, 1, "ab", "ab|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed ? c.typed : "(selected)") + (c.fromStart ? " from the start, key " : ", key ") +
                 std::to_string(c.key) + " x" + std::to_string(c.times));
    Restart();
    driver->Start(Bytes{65, 66, 67, 68});
    Host& host = driver->host();
    Program& program = driver->program();
    const Bytes record{2, 0, 0, 0, 1, 2};
    host.SetClipboardData(program.clipboardFormat, record);
    driver->Press(Key(kKeyTab));
    if (c.typed) {
      for (const char* t = c.typed; *t != '\0'; ++t) driver->Press(Typed(*t));
      if (c.fromStart) driver->Press(Key(kKeyHome));
    }
    for (int k = 0; k < c.times; ++k) driver->Press(CtrlKey(c.key));
    EXPECT_EQ(host.GetFieldText(kS8), c.text);
    EXPECT_EQ(host.GetFocus(), (Focus{Focus::Field, kS8}));
    // Only Ctrl+Insert of a selected text takes the clipboard.
    const bool copied = c.key == kKeyInsert && !c.typed;
    EXPECT_EQ(host.ClipboardHasFormat(program.clipboardFormat), !copied);
    if (copied) {
      EXPECT_EQ(host.GetClipboardText(), std::optional<std::string>("65"));
    }
    driver->Press(Typed('|'));
    EXPECT_EQ(host.GetFieldText(kS8), c.thenTyped);
    EXPECT_EQ(ByteAt(program.document, 0), 65) << "nothing written";
  }
}

TEST_P(HostConformance, OtherKeysInAFieldActAsInTheDumpAndAbandonTheEdit) {
  struct Case {
    const char* name;
    KeyPress key;
    std::uint32_t cursor;
    int base;
  } cases[] = {
      {"Down", Key(kKeyDown), 16, 0},
      {"Ctrl+End", CtrlKey(kKeyEnd), 63, 0},
      {"Escape", Key(kKeyEscape), 0, 0},
      {"Alt+D", Alt('d'), 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    driver->Start(Counting(64));
    Host& host = driver->host();
    driver->Press(Key(kKeyTab));
    driver->Press(Typed('9'));
    driver->Press(Typed('9'));
    ASSERT_EQ(host.GetFieldText(kS8), "99");
    driver->Press(c.key);
    Program& program = driver->program();
    EXPECT_EQ(program.view.cursorOffset, c.cursor);
    EXPECT_EQ(host.GetFocus(), (Focus{Focus::Dump, 0}));
    EXPECT_EQ(host.GetFieldText(kS8), std::to_string(c.cursor)) << "the field shows the byte at the cursor again";
    EXPECT_EQ(DocumentBytes(program), Counting(64));
    EXPECT_FALSE(program.document.modified);
    EXPECT_EQ(program.settings.currentBase, c.base);
  }
}

// --- The scroll bar ----------------------------------------------------------------------------------

TEST_P(HostConformance, DraggingTheThumbMovesCursorAndViewAndTheBarShowsTheProgramsThumb) {
  struct Case {
    std::size_t size;
    int column;  // Right presses before the drag
    int drag;
    std::int32_t topLine;
    std::uint32_t cursor;
    int thumb;
  } cases[] = {
      {1600, 0, 5000, 50, 800, 5000},   {1600, 3, 5700, 57, 915, 5699},  // 57 / 100 x 10000 truncates to 5699
      {1600, 0, 5001, 50, 800, 5000},  // the bar shows the program's thumb, not where the drag ended
      {1600, 0, 10000, 99, 1584, 9900}, {48, 0, 5000, 1, 16, 3333},
      {40, 12, 10000, 2, 39, 6666},  // the last line is shorter than the column: the last byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes, thumb dragged to " << c.drag);
    Restart();
    driver->Start(Bytes(c.size, 0));
    for (int i = 0; i < c.column; ++i) driver->Press(Key(kKeyRight));
    driver->DragThumb(c.drag);
    const ViewState& view = driver->program().view;
    EXPECT_EQ(view.topLine, c.topLine);
    EXPECT_EQ(view.cursorOffset, c.cursor);
    EXPECT_EQ(driver->Thumb(), c.thumb);
  }
}

TEST_P(HostConformance, ScrollBarArrowsAndPagesMoveTheCursorAndTheViewFollows) {
  driver->Start(Bytes(1600, 0));
  const ViewState& view = driver->program().view;
  ASSERT_GT(view.visibleLines, 2);
  driver->ClickScrollBar(kScrollLineDown);
  driver->ClickScrollBar(kScrollLineDown);
  driver->ClickScrollBar(kScrollLineUp);
  EXPECT_EQ(view.cursorOffset, 16u);
  EXPECT_EQ(view.topLine, 0);
  EXPECT_EQ(driver->Thumb(), 0);
  driver->ClickScrollBar(kScrollPageDown);
  EXPECT_EQ(view.cursorOffset, 16u * static_cast<std::uint32_t>(view.visibleLines + 1));
  EXPECT_EQ(view.topLine, view.visibleLines);
  // The bar shows topLine / lineCount of its range 0 to 10000, truncated.
  EXPECT_NEAR(driver->Thumb(), view.visibleLines * 100, 1);
  driver->ClickScrollBar(kScrollPageUp);
  EXPECT_EQ(view.cursorOffset, 16u);
  EXPECT_EQ(view.topLine, 0);
  EXPECT_EQ(driver->Thumb(), 0);
}

}  // namespace
}  // namespace tabulon::conformance
