// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/dialogs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/types.h"

namespace tabulon::resources {
namespace {

// Checks the dialog templates as plain data, without opening a window. The first two tests walk
// the list in Frames for names, sizes and general rules; the later ones carry tables of their own
// for exact rectangles, for controls by id and for the geometry of labels, groups and buttons.
// Tables refer to a template by its getter function, and FindControl turns an id into the control.
// A new dialog is covered only by the tests whose tables name it.
struct Frame {
  const DialogTemplate& (*get)();
  const char* name;
  const char* caption;
  int width, height;
  const char* font;
};

// Built once and shared by the tests. In the Goto row a width of 0 means that the size is not
// compared, but its empty font name is: that template must name no font.
const std::vector<Frame>& Frames() {
  static const std::vector<Frame> frames = {
      {AboutDialog, "About", "About", 186, 188, "MS Sans Serif"},
      {SetDisplayWidthDialog, "SetDisplayWidth", "Tabulon - Set Display Width", 141, 71, "MS Sans Serif"},
      {GotoDialog, "Goto", "Tabulon Goto Offset", 0, 0, ""},
      {BlockFillDialog, "BlockFill", "Tabulon Block Fill", 226, 163, "MS Sans Serif"},
      {BlockDeleteDialog, "BlockDelete", "Tabulon Block Delete", 164, 74, "MS Sans Serif"},
      {HexPrintDialog, "HexPrint", "Tabulon Print", 164, 107, "MS Sans Serif"},
      {SendPortDialog, "SendPort", "Tabulon Print", 170, 106, "MS Sans Serif"},
      {AsciiExportDialog, "ASCII_Export", "Tabulon ASCII Export", 175, 211, "MS Sans Serif"},
      {ExportExistsDialog, "Export_Exists", "Tabulon Export File", 109, 112, "MS Sans Serif"},
      {FindDialog, "Find", "Search", 225, 189, "MS Sans Serif"},
      {ReplaceDialog, "Replace", "Replace", 225, 231, "MS Sans Serif"},
      {DifferencesDialog, "Differences", "Tabulon Differences", 300, 200, "MS Sans Serif"},
  };
  return frames;
}

// Gives the first control with that id, or null, as a pointer into the template itself. Controls
// without an id share kNoControlId, so the tests find those by caption or position instead.
const ControlTemplate* FindControl(const DialogTemplate& d, int id) {
  for (const ControlTemplate& c : d.controls)
    if (c.id == id) return &c;
  return nullptr;
}

TEST(DialogsTest, TemplatesHaveTheirNamesCaptionsSizesAndFonts) {
  for (const Frame& f : Frames()) {
    const DialogTemplate& d = f.get();
    SCOPED_TRACE(f.name);
    EXPECT_EQ(d.name, f.name);
    EXPECT_EQ(d.caption, f.caption);
    if (f.width != 0) {  // the Goto dialog's size is ours to choose
      EXPECT_EQ(d.width, f.width);
      EXPECT_EQ(d.height, f.height);
    }
    EXPECT_EQ(d.fontName, f.font);
    // A point size is required only where the template names a font.
    if (!d.fontName.empty()) {
      EXPECT_EQ(d.fontPoints, 8);
    }
  }
}

// Every template: controls inside the dialog, ids once only, edit fields that take focus and scroll,
// one default button, and every run of radio buttons starting its own group.
TEST(DialogsTest, EveryTemplateIsWellFormed) {
  for (const Frame& f : Frames()) {
    const DialogTemplate& d = f.get();
    SCOPED_TRACE(f.name);
    // Both start afresh for each dialog: ids need to be unique only within one template.
    std::set<int> ids;
    int defaults = 0;
    // Goes by index because the radio button rule looks at the control just before.
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
      const ControlTemplate& c = d.controls[i];
      SCOPED_TRACE(c.id);
      // Labels and the like share kNoControlId, so they are left out of the uniqueness check.
      if (c.id != kNoControlId) {
        EXPECT_TRUE(ids.insert(c.id).second) << "id used twice";
      }
      EXPECT_GE(c.x, 0);
      EXPECT_GE(c.y, 0);
      EXPECT_LE(c.x + c.width, d.width);
      // A drop-down's height counts its opened list, which may reach below the dialog, so its
      // bottom edge is not bounded.
      if (c.kind != ControlKind::DropDownList) {
        EXPECT_LE(c.y + c.height, d.height);
      }
      if (c.kind == ControlKind::Edit) {
        // Masking with both bits and comparing with both requires each of them; testing for
        // non-zero would accept either one. Further flags are allowed.
        EXPECT_EQ(c.flags & (kControlTabStop | kControlAutoHScroll), kControlTabStop | kControlAutoHScroll);
      }
      if (c.kind == ControlKind::DefaultPushButton) ++defaults;
      if (c.kind == ControlKind::AutoRadioButton) {
        // Runs follow the order of the template. A radio button right after another continues its
        // run, and any other kind in between ends it, so only the first button of a run has to
        // carry the group flag. Two groups with nothing between them count as one run here.
        const bool afterRadio = i > 0 && d.controls[i - 1].kind == ControlKind::AutoRadioButton;
        if (!afterRadio) {
          EXPECT_TRUE(c.flags & kControlGroupStart) << "radio run without a group start";
        }
      }
    }
    // The About dialog has a plain Close button and no default; every other template in the list
    // needs exactly one. Comparing the getters is enough to tell which dialog this is.
    EXPECT_EQ(defaults, f.get == AboutDialog ? 0 : 1);
    // A dialog needs a button to leave it by: Cancel (2), or else button 1, which is what closes
    // About.
    EXPECT_NE(FindControl(d, 2) ? FindControl(d, 2) : FindControl(d, 1), nullptr);
  }
}

// For these dialogs the exact positions are fixed, so moving a control by one unit fails the test.
// A row with an empty caption also pins that the template holds no text there.
TEST(DialogsTest, GivenLayoutsKeepTheirRectangles) {
  struct Placed {
    const DialogTemplate& (*get)();
    int id;
    ControlKind kind;
    const char* caption;
    int x, y, width, height;
  };
  const Placed placed[] = {
      {AboutDialog, 908, ControlKind::Icon, "TabulonIcon", 22, 6, 21, 20},
      {AboutDialog, 103, ControlKind::StaticLeft, "", 48, 12, 98, 8},
      {AboutDialog, 104, ControlKind::StaticCenter, "", 9, 26, 169, 8},
      {AboutDialog, 101, ControlKind::StaticCenter, "", 9, 38, 168, 8},
      {AboutDialog, 102, ControlKind::StaticCenter, "", 9, 50, 168, 8},
      {AboutDialog, 106, ControlKind::GroupBox, "Support", 5, 66, 175, 94},
      {AboutDialog, 105, ControlKind::StaticLeft, "", 10, 81, 165, 74},
      {AboutDialog, 1, ControlKind::PushButton, "Close", 74, 166, 36, 14},
      {SetDisplayWidthDialog, 101, ControlKind::Edit, "", 100, 12, 27, 15},
      {SetDisplayWidthDialog, 1, ControlKind::DefaultPushButton, "OK", 26, 41, 41, 14},
      {SetDisplayWidthDialog, 2, ControlKind::PushButton, "Cancel", 77, 41, 40, 14},
      {GotoDialog, 102, ControlKind::Edit, "", 54, 10, 54, 12},
      {GotoDialog, 1, ControlKind::DefaultPushButton, "OK", 71, 80, 30, 14},
      {GotoDialog, 2, ControlKind::PushButton, "Cancel", 29, 80, 30, 14},
      {GotoDialog, 103, ControlKind::GroupBox, "Offset base", 11, 30, 48, 38},
      {GotoDialog, 104, ControlKind::AutoRadioButton, "Decimal", 16, 42, 42, 12},
      {GotoDialog, 105, ControlKind::AutoRadioButton, "Hex", 16, 54, 42, 12},
      {GotoDialog, 106, ControlKind::GroupBox, "Mode", 66, 30, 52, 38},
      {GotoDialog, 107, ControlKind::AutoRadioButton, "Absolute", 70, 42, 42, 12},
      {GotoDialog, 108, ControlKind::AutoRadioButton, "Relative", 70, 54, 42, 12},
  };
  for (const Placed& p : placed) {
    const DialogTemplate& d = p.get();
    SCOPED_TRACE(d.name + " " + std::to_string(p.id));
    const ControlTemplate* c = FindControl(d, p.id);
    // The pointer is used below, so a missing control ends the whole test and the rows after it
    // are not looked at.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, p.kind);
    EXPECT_EQ(c->caption, p.caption);
    // The four numbers are x, y, width and height, not right and bottom. Comparing them as one
    // Rect reports a shifted control as a single failure.
    EXPECT_EQ((Rect{c->x, c->y, c->width, c->height}), (Rect{p.x, p.y, p.width, p.height}));
  }
  EXPECT_EQ(AboutDialog().x, 6);
  EXPECT_EQ(AboutDialog().y, 15);
  // Only the named bit is tested here and below; other flags may be set.
  EXPECT_TRUE(FindControl(AboutDialog(), 103)->flags & kControlNoWrap);
  // Button 107 must open a group of its own, or Absolute and Relative would join Decimal and Hex
  // as one choice of four.
  EXPECT_TRUE(FindControl(GotoDialog(), 107)->flags & kControlGroupStart);
  // The label of the width field, right-aligned beside it.
  const ControlTemplate& label = SetDisplayWidthDialog().controls[1];
  EXPECT_EQ(label.id, kNoControlId);
  EXPECT_EQ(label.kind, ControlKind::StaticRight);
  EXPECT_EQ(label.caption, "New Display Width (bytes)");
  EXPECT_EQ((Rect{label.x, label.y, label.width, label.height}), (Rect{7, 15, 91, 10}));
}

// The controls each dialog holds, by id, with their kind and caption.
TEST(DialogsTest, LaidOutTemplatesHoldTheirControls) {
  using K = ControlKind;
  struct Expected {
    int id;
    K kind;
    const char* caption;
  };
  // The two numbers with their bases and the two buttons, shared by the fill, delete, print, port
  // and export dialogs.
  const std::vector<Expected> range = {{103, K::Edit, ""},
                                       {104, K::AutoRadioButton, "Hex"},
                                       {105, K::AutoRadioButton, "Decimal"},
                                       {102, K::Edit, ""},
                                       {106, K::AutoRadioButton, "Hex"},
                                       {107, K::AutoRadioButton, "Decimal"},
                                       {1, K::DefaultPushButton, "OK"},
                                       {2, K::PushButton, "Cancel"}};
  // The format frame and its buttons. Id 121 is left out because its caption differs: "ASCII" in
  // the fill dialog, "Text" in the search dialogs and "Space" in the export dialog.
  const std::vector<Expected> formats = {{111, K::GroupBox, "Format"},      {112, K::AutoRadioButton, "S8"},
                                         {113, K::AutoRadioButton, "U8"},   {114, K::AutoRadioButton, "S16"},
                                         {115, K::AutoRadioButton, "U16"},  {116, K::AutoRadioButton, "S32"},
                                         {117, K::AutoRadioButton, "U32"},  {118, K::AutoRadioButton, "FP32"},
                                         {119, K::AutoRadioButton, "FP64"}, {120, K::AutoRadioButton, "Hex"}};
  // What Find and Replace have in common. Frame 111 is not here; both cases add it for themselves.
  const std::vector<Expected> search = {
      {101, K::Edit, ""},
      {102, K::GroupBox, "Scope"},
      {103, K::AutoRadioButton, "Global"},
      {104, K::AutoRadioButton, "Selected"},
      {105, K::GroupBox, "Direction"},
      {106, K::AutoRadioButton, "Forward"},
      {107, K::AutoRadioButton, "Backward"},
      {108, K::GroupBox, "Origin"},
      {109, K::AutoRadioButton, "From Cursor"},
      {110, K::AutoRadioButton, "Entire Scope"},
      {121, K::AutoRadioButton, "Text"},
      {517, K::GroupBox, "Text Options"},
      {515, K::AutoRadioButton, "ANSI / ASCII"},
      {516, K::AutoRadioButton, "Unicode"},
      {1, K::DefaultPushButton, "OK"},
      {2, K::PushButton, "Cancel"},
  };
  // The first list is taken by value, so the shared lists stay unchanged and can be used again for
  // the next dialog.
  auto join = [](std::vector<Expected> a, const std::vector<Expected>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Needed where a dialog uses a shared id for something else. In the export dialog 120 is a check
  // box and not the Hex button; with both rows in the list one of them would have to fail.
  auto without = [](std::vector<Expected> a, int id) {
    std::erase_if(a, [id](const Expected& e) { return e.id == id; });
    return a;
  };
  const struct {
    const DialogTemplate& (*get)();
    std::vector<Expected> controls;
  } cases[] = {
      {BlockFillDialog, join(join(range, formats), {{101, K::Edit, ""}, {121, K::AutoRadioButton, "ASCII"}})},
      {BlockDeleteDialog, range},
      {HexPrintDialog,
       join(range,
            {{108, K::AutoCheckBox, "Entire File"}, {200, K::StaticRight, "Offset"}, {201, K::StaticRight, "Count"}})},
      {SendPortDialog, join(range, {{108, K::AutoCheckBox, "Entire File"},
                                    {109, K::DropDownList, ""},
                                    {200, K::StaticRight, "Offset"},
                                    {201, K::StaticRight, "Count"}})},
      {AsciiExportDialog,
       join(join(without(range, 103), without(formats, 120)), {{101, K::Edit, ""},
                                                               {103, K::Edit, ""},
                                                               {108, K::AutoRadioButton, "Hex"},
                                                               {109, K::AutoRadioButton, "Decimal"},
                                                               {110, K::AutoCheckBox, "Export index"},
                                                               {120, K::AutoCheckBox, "Add offset to index"},
                                                               {124, K::GroupBox, "Delimiter"},
                                                               {121, K::AutoRadioButton, "Space"},
                                                               {122, K::AutoRadioButton, "Comma"},
                                                               {123, K::AutoRadioButton, "Tab"}})},
      {ExportExistsDialog,
       {{110, K::StaticCenter, "File Exists!"},
        {103, K::PushButton, "Append side-by-side"},
        {102, K::PushButton, "Append below"},
        {101, K::DefaultPushButton, "Replace"},
        {2, K::PushButton, "Cancel"}}},
      {FindDialog, join(join(without(formats, 111), search),
                        {{111, K::GroupBox, "Format"}, {122, K::AutoCheckBox, "Text Case Sensitive"}})},
      {ReplaceDialog, join(join(without(formats, 111), search), {{111, K::GroupBox, "Format"},
                                                                 {123, K::Edit, ""},
                                                                 {122, K::AutoCheckBox, "ASCII Case Sensitive"},
                                                                 {124, K::AutoCheckBox, "Prompt to Replace"}})},
  };
  for (const auto& c : cases) {
    const DialogTemplate& d = c.get();
    SCOPED_TRACE(d.name);
    // Collects the expected ids for the second loop. The first loop proves that every listed
    // control exists, the second that the template has no id beyond the list; neither would notice
    // the other's failure.
    std::set<int> expectedIds;
    for (const Expected& e : c.controls) {
      SCOPED_TRACE(e.id);
      expectedIds.insert(e.id);
      const ControlTemplate* control = FindControl(d, e.id);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->kind, e.kind);
      EXPECT_EQ(control->caption, e.caption);
    }
    for (const ControlTemplate& control : d.controls) {
      // Controls without an id are passed over, so adding a plain label does not fail this test.
      if (control.id != kNoControlId) {
        EXPECT_TRUE(expectedIds.count(control.id)) << "unexpected control " << control.id;
      }
    }
  }
}

// Texts that a user reads: the labels beside the fields of the dialogs without ids.
TEST(DialogsTest, FieldLabelsStandLeftOfTheirFields) {
  const struct {
    const DialogTemplate& (*get)();
    const char* label;
    int field;
  } cases[] = {
      {BlockFillDialog, "Offset", 103},         {BlockFillDialog, "Count", 102},
      {BlockFillDialog, "Fill Text", 101},      {BlockDeleteDialog, "Offset", 103},
      {BlockDeleteDialog, "Count", 102},        {SendPortDialog, "Port", 109},
      {AsciiExportDialog, "Offset", 101},       {AsciiExportDialog, "Count", 102},
      {AsciiExportDialog, "Skip (bytes)", 103}, {FindDialog, "Text to Find:", 101},
      {ReplaceDialog, "Text to Replace:", 101}, {ReplaceDialog, "New Text:", 123},
      {HexPrintDialog, "Offset", 103},          {HexPrintDialog, "Count", 102},
  };
  for (const auto& c : cases) {
    const DialogTemplate& d = c.get();
    SCOPED_TRACE(d.name + " " + c.label);
    // The kind is asked for as well as the caption, so a button or frame with the same text is not
    // taken for the label. If several match, the last one counts.
    const ControlTemplate* label = nullptr;
    for (const ControlTemplate& control : d.controls)
      if (control.caption == c.label && control.kind == ControlKind::StaticRight) label = &control;
    ASSERT_NE(label, nullptr);
    const ControlTemplate* field = FindControl(d, c.field);
    ASSERT_NE(field, nullptr);
    // The label may touch its field but not reach into it.
    EXPECT_LE(label->x + label->width, field->x);
    // On the field's row: the label's middle lies within the field's height.
    const int middle = label->y + label->height / 2;
    EXPECT_GE(middle, field->y);
    // Uses 12, the height of one row, instead of the field's own height: field 109 is a drop-down,
    // whose height counts its list too.
    EXPECT_LE(middle, field->y + 12);
  }
}

// Where the layout is ours: no two controls overlap (group boxes frame others), and every caption
// fits its control at four dialog units a character, plus the box of a radio button or check box.
TEST(DialogsTest, LaidOutControlsDoNotOverlapAndCaptionsFit) {
  // Dialogs whose rectangles are pinned in the test above (About, the display width, Goto) are not
  // in this list.
  const DialogTemplate& (*const laidOut[])() = {BlockFillDialog, BlockDeleteDialog, HexPrintDialog,
                                                SendPortDialog,  AsciiExportDialog, ExportExistsDialog,
                                                FindDialog,      ReplaceDialog,     DifferencesDialog};
  for (auto get : laidOut) {
    const DialogTemplate& d = get();
    SCOPED_TRACE(d.name);
    std::vector<Rect> placed;
    for (const ControlTemplate& c : d.controls) {
      SCOPED_TRACE(c.caption + " " + std::to_string(c.id));
      // A caption of seven letters such as "Decimal" needs 28 units, so as a radio button it needs
      // a width of at least 40 and as a push button at least 32.
      const int captionWidth = 4 * static_cast<int>(c.caption.size());
      switch (c.kind) {
        case ControlKind::AutoRadioButton:
        case ControlKind::AutoCheckBox:
          EXPECT_LE(captionWidth + 12, c.width);
          break;
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
          EXPECT_LE(captionWidth + 4, c.width);
          break;
        case ControlKind::StaticLeft:
        case ControlKind::StaticRight:
          EXPECT_LE(captionWidth, c.width);
          break;
        // Frames, centred texts, fields, drop-downs and icons are not measured.
        default:
          break;
      }
      // Comes after the caption check and before the overlap check: a frame surrounds other
      // controls, so it is neither compared nor remembered.
      if (c.kind == ControlKind::GroupBox) continue;
      // A drop-down counts with its closed height, as its list covers other controls only while
      // open.
      const Rect r{c.x, c.y, c.width, c.kind == ControlKind::DropDownList ? 12 : c.height};
      for (const Rect& o : placed) {
        // Two controls are apart when one ends at or before the start of the other on either axis.
        // Touching is allowed: one from 10 with width 30 and the next from 40 pass, since 40 >=
        // 40.
        const bool apart =
            r.x >= o.x + o.width || o.x >= r.x + r.width || r.y >= o.y + o.height || o.y >= r.y + r.height;
        EXPECT_TRUE(apart) << "overlaps the control at " << o.x << "," << o.y;
      }
      // Added only after the comparison, so a control is not compared with itself and each pair is
      // looked at once.
      placed.push_back(r);
    }
  }
}

// Radio buttons and their group boxes: each button of a group lies inside its frame.
TEST(DialogsTest, GroupBoxesFrameTheirRadioButtons) {
  // The export dialog's format row stops at 119 because 120 is a check box there, and its 121 to
  // 123 belong to the delimiter frame.
  const struct {
    const DialogTemplate& (*get)();
    int box;
    std::vector<int> buttons;
  } cases[] = {
      {BlockFillDialog, 111, {112, 113, 114, 115, 116, 117, 118, 119, 120, 121}},
      {AsciiExportDialog, 111, {112, 113, 114, 115, 116, 117, 118, 119}},
      {AsciiExportDialog, 124, {121, 122, 123}},
      {FindDialog, 102, {103, 104}},
      {FindDialog, 105, {106, 107}},
      {FindDialog, 108, {109, 110}},
      {FindDialog, 111, {112, 113, 114, 115, 116, 117, 118, 119, 120, 121}},
      {FindDialog, 517, {515, 516}},
      {ReplaceDialog, 102, {103, 104}},
      {ReplaceDialog, 111, {112, 113, 114, 115, 116, 117, 118, 119, 120, 121}},
      {ReplaceDialog, 517, {515, 516}},
      {GotoDialog, 103, {104, 105}},
      {GotoDialog, 106, {107, 108}},
  };
  for (const auto& c : cases) {
    const DialogTemplate& d = c.get();
    const ControlTemplate* box = FindControl(d, c.box);
    ASSERT_NE(box, nullptr);
    for (int id : c.buttons) {
      SCOPED_TRACE(d.name + " " + std::to_string(id));
      const ControlTemplate* b = FindControl(d, id);
      ASSERT_NE(b, nullptr);
      // The left and top edges must lie strictly inside, while the right and bottom may touch the
      // frame. Goto's frame 103 spans 11 to 59 across and 30 to 68 down; its button 104 starts at
      // 16 and 42 and ends at 58 and 54, so it fits.
      EXPECT_GT(b->x, box->x);
      EXPECT_GT(b->y, box->y + 4);  // below the frame's caption
      EXPECT_LE(b->x + b->width, box->x + box->width);
      EXPECT_LE(b->y + b->height, box->y + box->height);
    }
  }
}

// Even ids form the upper row and the odd id after each stands below it: 112 over 113, up to 120
// over 121. The export dialog is left out, as its 120 and 121 are not format buttons.
TEST(DialogsTest, FormatButtonsStandInColumnsOfTwo) {
  for (auto get : {BlockFillDialog, FindDialog, ReplaceDialog}) {
    const DialogTemplate& d = get();
    SCOPED_TRACE(d.name);
    for (int upper = 112; upper <= 120; upper += 2) {
      const ControlTemplate* top = FindControl(d, upper);
      const ControlTemplate* bottom = FindControl(d, upper + 1);
      EXPECT_EQ(top->x, bottom->x);
      EXPECT_GT(bottom->y, top->y);
      // From the second column on, each must lie to the right of the one before with its upper
      // button at the same height; the first has no neighbour to compare with.
      if (upper > 112) {
        EXPECT_GT(top->x, FindControl(d, upper - 2)->x);
        EXPECT_EQ(top->y, FindControl(d, upper - 2)->y);
      }
    }
  }
}

TEST(DialogsTest, TextOptionsStartDisabledInBothSearchDialogs) {
  for (auto get : {FindDialog, ReplaceDialog}) {
    const DialogTemplate& d = get();
    for (const ControlTemplate& c : d.controls) {
      SCOPED_TRACE(d.name + " " + std::to_string(c.id));
      const bool textOption = c.id == 515 || c.id == 516 || c.id == 517;
      // Compares for equality, so it works both ways: the three text option controls must start
      // disabled, and no other control may.
      EXPECT_EQ((c.flags & kControlDisabled) != 0, textOption);
    }
    // Cancel stands above OK at the bottom right.
    const ControlTemplate* ok = FindControl(d, 1);
    const ControlTemplate* cancel = FindControl(d, 2);
    EXPECT_EQ(ok->x, cancel->x);
    // y grows downwards, so the greater value puts OK below Cancel.
    EXPECT_GT(ok->y, cancel->y);
  }
}

}  // namespace
}  // namespace tabulon::resources
