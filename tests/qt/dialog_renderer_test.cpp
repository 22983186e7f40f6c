// SPDX-License-Identifier: GPL-3.0-or-later
// Templates rendered as Qt dialogs: controls at their places, of their kinds, and the commands and
// states the program's dialog procedure sees.
#include "platform/qt/dialog_renderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <vector>

#include "qt/qt_support.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

// A procedure that records every command with the check states it saw, and ends the dialog as told.
class RecordingProcedure : public DialogProcedure {
 public:
  // Runs inside OnInit, before the dialog is shown; a test that leaves it empty opens the dialog
  // with the template's own states.
  std::function<void(DialogHandle&)> init;
  // Decides after each command whether the dialog ends. The default ends on 1 and 2, the OK and
  // Cancel buttons of SampleTemplate; a test can replace it to keep the dialog open or to read
  // controls first.
  std::function<bool(DialogHandle&, int)> endsOn = [](DialogHandle&, int id) { return id == 1 || id == 2; };
  std::vector<int> commands;
  std::vector<bool> checkedAtCommand;  // IsChecked of the command's own control when it arrived

  void OnInit(DialogHandle& dialog) override {
    if (init) init(dialog);
  }
  void OnCommand(DialogHandle& dialog, int id) override {
    // Recorded before endsOn is asked, so the command that ends the dialog is in the list too.
    // Both vectors grow together, and an index means the same command in each.
    commands.push_back(id);
    checkedAtCommand.push_back(dialog.IsChecked(id));
    // The result is the id of the ending command, so RunTemplateDialog returns 1 after OK and 2
    // after Cancel.
    if (endsOn(dialog, id)) dialog.End(id == 2 ? 2 : id);
  }
};

// A template with the control kinds and styles that these tests look at. The tests address
// controls by the ids given here and compare positions with these numbers, so a change here has to
// be followed there.
DialogTemplate SampleTemplate() {
  DialogTemplate t;
  t.name = "Sample";
  t.caption = "Tabulon Sample";
  t.x = 6;
  t.y = 15;
  t.width = 170;
  t.height = 110;
  t.fontName = "MS Sans Serif";
  t.fontPoints = 8;
  // Each row is id, kind, text, x, y, width, height and style, in dialog units: the edit 103
  // stands at 40,8 and is 64 by 12. Order matters: label 200 comes right before the edit its
  // mnemonic leads to, and a group start at 104 and at 106 splits the four radio buttons into two
  // pairs.
  t.controls = {
      {-1, ControlKind::GroupBox, "Radix", 4, 24, 112, 36, kControlNone},
      {200, ControlKind::StaticLeft, "&Offset", 8, 10, 30, 8, kControlNoWrap},
      {103, ControlKind::Edit, "", 40, 8, 64, 12, kControlTabStop | kControlBorder | kControlAutoHScroll},
      {201, ControlKind::StaticRight, "Right", 110, 10, 50, 8, kControlNone},
      {202, ControlKind::StaticCenter, "Centre", 110, 20, 50, 8, kControlNone},
      {104, ControlKind::AutoRadioButton, "Hex", 8, 34, 44, 10, kControlGroupStart | kControlTabStop},
      {105, ControlKind::AutoRadioButton, "Decimal", 8, 46, 44, 10, kControlNone},
      {106, ControlKind::AutoRadioButton, "Hex", 60, 34, 44, 10, kControlGroupStart | kControlTabStop},
      {107, ControlKind::AutoRadioButton, "Decimal", 60, 46, 44, 10, kControlNone},
      {108, ControlKind::AutoCheckBox, "Entire File", 120, 34, 48, 10, kControlTabStop},
      {110, ControlKind::DropDownList, "", 120, 48, 46, 60, kControlTabStop | kControlVScroll},
      {111, ControlKind::Edit, "", 8, 66, 60, 12, kControlDisabled | kControlBorder},
      {908, ControlKind::Icon, "TabulonIcon", 140, 66, 21, 20, kControlNone},
      {1, ControlKind::DefaultPushButton, "OK", 30, 90, 40, 14, kControlTabStop},
      {2, ControlKind::PushButton, "Cancel", 90, 90, 40, 14, kControlTabStop},
  };
  return t;
}

// Returns null when the dialog has no widget named for that id, so callers that go on to use the
// result assert it first.
QWidget* Control(QDialog* dialog, int id) {
  return dialog->findChild<QWidget*>(QStringLiteral("control%1").arg(id));
}

// The dialog units of DejaVu Sans 8 pt, measured here as the dialog manager measures them.
DialogUnits SampleUnits() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(8);
  QFontMetrics fm(font);
  int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Integer arithmetic that rounds the mean width of the 52 letters to the nearest pixel: a total
  // of 338 gives 338 / 26 = 13, then 14 / 2 = 7, where the exact mean is 6.5.
  return DialogUnits{(letters / 26 + 1) / 2, fm.height()};
}

TEST(QtDialogRenderer, UnitsScaleWithRounding) {
  DialogUnits units{6, 13};
  // 4 x-units are one average character, 8 y-units one character height; halves round up.
  EXPECT_EQ(units.X(4), 6);
  // 10 * 6 / 4 is exactly 15; the next line has 6 / 4 = 1.5, which rounds up to 2.
  EXPECT_EQ(units.X(10), 15);
  EXPECT_EQ(units.X(1), 2);
  EXPECT_EQ(units.Y(8), 13);
  // 14 * 13 / 8 is 22.75, which rounds to 23.
  EXPECT_EQ(units.Y(14), 23);
  EXPECT_EQ(units.Y(0), 0);
}

TEST(QtDialogRenderer, EveryControlStandsAtItsPlaceWithItsKind) {
  DialogTemplate t = SampleTemplate();
  DialogUnits units = SampleUnits();
  // From a width of 4 on, an x-unit is at least one pixel, so two different x positions cannot
  // round to the same pixel and hide a misplaced control.
  ASSERT_GT(units.averageCharWidth, 3);
  RecordingProcedure procedure;
  // The checks live in a callback. Without this flag a dialog that never showed would leave them
  // unrun and unnoticed.
  bool inspected = false;
  WhenModalShows<QDialog>([&](QDialog* dialog) {
    inspected = true;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tabulon Sample"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Sample"));
    EXPECT_EQ(dialog->size(), QSize(units.X(170), units.Y(110)));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the dialog has a fixed size";
    for (const ControlTemplate& c : t.controls) {
      if (c.id == kNoControlId) continue;
      QWidget* w = Control(dialog, c.id);
      ASSERT_NE(w, nullptr) << "control " << c.id;
      EXPECT_EQ(w->property("controlId").toInt(), c.id);
      EXPECT_EQ(w->pos(), QPoint(units.X(c.x), units.Y(c.y))) << "control " << c.id;
      // The far edges from their own units: controls that meet in the template meet in pixels.
      if (c.kind != ControlKind::DropDownList && c.kind != ControlKind::Icon) {
        // QRect::right() is the last pixel inside, hence the + 1. With units 7 pixels wide,
        // control 201 starts at 192.5, rounded to 193, and ends at X(160) = 280, so it is 87 wide;
        // converting its width of 50 alone would give 88 and push the edge one pixel out.
        EXPECT_EQ(w->geometry().right() + 1, units.X(c.x + c.width)) << "control " << c.id;
        EXPECT_EQ(w->geometry().bottom() + 1, units.Y(c.y + c.height)) << "control " << c.id;
      }
    }
    EXPECT_TRUE(qobject_cast<QLineEdit*>(Control(dialog, 103)));
    auto* offset = qobject_cast<QLabel*>(Control(dialog, 200));
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->buddy(), Control(dialog, 103)) << "the label's mnemonic leads to the next control";
    EXPECT_FALSE(offset->wordWrap());
    EXPECT_TRUE(qobject_cast<QLabel*>(Control(dialog, 201))->alignment() & Qt::AlignRight);
    EXPECT_TRUE(qobject_cast<QLabel*>(Control(dialog, 202))->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(dialog, 104)));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(Control(dialog, 108)));
    auto* combo = qobject_cast<QComboBox*>(Control(dialog, 110));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_LT(combo->height(), units.Y(60)) << "a closed drop-down list is one line high";
    EXPECT_FALSE(Control(dialog, 111)->isEnabled());
    auto* ok = qobject_cast<QPushButton*>(Control(dialog, 1));
    auto* cancel = qobject_cast<QPushButton*>(Control(dialog, 2));
    ASSERT_TRUE(ok && cancel);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());
    auto boxes = dialog->findChildren<QGroupBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->title(), QStringLiteral("Radix"));
    EXPECT_EQ(Control(dialog, 104)->parentWidget(), dialog)
        << "the group box is a frame behind the controls, not their parent";
    EXPECT_EQ(dialog->focusWidget(), Control(dialog, 103)) << "the first tab stop has the focus";
    // Ends the dialog through the default endsOn; RunTemplateDialog returns only after the dialog
    // has ended.
    cancel->click();
  });
  EXPECT_EQ(RunTemplateDialog(nullptr, t, procedure), 2);
  EXPECT_TRUE(inspected);
  // The click on Cancel is the sole command, so building the dialog, showing it and giving it the
  // focus sent none.
  EXPECT_EQ(procedure.commands, std::vector<int>{2});
}

TEST(QtDialogRenderer, ClicksAndKeysBecomeCommands) {
  DialogTemplate t = SampleTemplate();
  RecordingProcedure procedure;
  // Only OK ends this dialog, so that Escape and the close box can be seen arriving as command 2.
  procedure.endsOn = [](DialogHandle&, int id) { return id == 1; };
  // Hex starts checked, so the click on Decimal below is a real change of state.
  procedure.init = [](DialogHandle& d) { d.CheckRadio(104, 105, 104); };
  WhenModalShows<QDialog>([&](QDialog* dialog) {
    QTest::mouseClick(Control(dialog, 105), Qt::LeftButton);
    QTest::mouseClick(Control(dialog, 108), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible()) << "the procedure did not end the dialog";
    Control(dialog, 103)->setFocus();
    // Enter in the edit field has to reach the default button, which sends command 1 and ends the
    // dialog.
    QTest::keyClick(Control(dialog, 103), Qt::Key_Return);
  });
  EXPECT_EQ(RunTemplateDialog(nullptr, t, procedure), 1);
  // One entry for each step above: the radio button, the check box, Escape, the close box and
  // Enter.
  EXPECT_EQ(procedure.commands, (std::vector<int>{105, 108, 2, 2, 1}));
  // Radio buttons and check boxes report after their state changed.
  EXPECT_TRUE(procedure.checkedAtCommand[0]);
  EXPECT_TRUE(procedure.checkedAtCommand[1]);
}

TEST(QtDialogRenderer, RadioGroupsAreSeparateAndTheHandleReadsAndSetsControls) {
  DialogTemplate t = SampleTemplate();
  RecordingProcedure procedure;
  std::vector<bool> states;
  std::string listText, editText;
  procedure.init = [](DialogHandle& d) {
    d.CheckRadio(104, 105, 105);
    d.CheckRadio(106, 107, 106);
    d.SetChecked(108, true);
    // The UTF-8 bytes of a text with two letters outside ASCII. The literal is split because a hex
    // escape takes every hex digit that follows, and the "e" would otherwise be read as part of
    // \x9F.
    d.SetText(103,
              "Gr\xC3\xBC\xC3\x9F"
              "e 0x1F");
    d.FillList(110, {"LPT1", "COM1", "COM2"});
    d.SetText(110, "COM1");
    d.Enable(111, true);
    d.SetLargeFont(201);
    d.SetFocus(103);
  };
  // The controls are read while the dialog is still open, at the moment OK arrives, and kept in
  // locals for the checks after it has closed.
  procedure.endsOn = [&](DialogHandle& d, int id) {
    if (id != 1) return false;
    states = {d.IsChecked(104), d.IsChecked(105), d.IsChecked(106), d.IsChecked(107), d.IsChecked(108)};
    listText = d.GetText(110);
    editText = d.GetText(103);
    return true;
  };
  WhenModalShows<QDialog>([&](QDialog* dialog) {
    EXPECT_TRUE(Control(dialog, 111)->isEnabled());
    EXPECT_EQ(Control(dialog, 201)->font().pixelSize(), 20);
    auto* edit = qobject_cast<QLineEdit*>(Control(dialog, 103));
    EXPECT_EQ(dialog->focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), edit->text()) << "a focused edit has its text selected for retyping";
    // Clicking Hex of the first group leaves the second group alone.
    QTest::mouseClick(Control(dialog, 104), Qt::LeftButton);
    auto* combo = qobject_cast<QComboBox*>(Control(dialog, 110));
    EXPECT_EQ(combo->count(), 3);
    // Moves the choice from COM1, set by text in init, to the third entry, which GetText then has
    // to return.
    combo->setCurrentIndex(2);
    QTest::mouseClick(Control(dialog, 1), Qt::LeftButton);
  });
  EXPECT_EQ(RunTemplateDialog(nullptr, t, procedure), 1);
  // The click moved the first pair from 105 to 104; the second pair still has 106 and the check
  // box is still set, as init left them.
  EXPECT_EQ(states, (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ(listText, "COM2");
  EXPECT_EQ(editText,
            "Gr\xC3\xBC\xC3\x9F"
            "e 0x1F");
}

TEST(QtDialogRenderer, CheckRadioClearsTheWholeRangeEvenTheCheckedButton) {
  DialogTemplate t = SampleTemplate();
  RecordingProcedure procedure;
  bool cleared = false;
  procedure.init = [&](DialogHandle& d) {
    d.CheckRadio(104, 105, 104);
    d.CheckRadio(104, 105, 0);  // an id outside the range clears them all
    cleared = !d.IsChecked(104) && !d.IsChecked(105);
    // Ending inside OnInit must be enough by itself: no callback is waiting here to close a dialog
    // that shows.
    d.End(7);
  };
  // Ended while opening: the dialog never shows, and Run returns the result at once.
  EXPECT_EQ(RunTemplateDialog(nullptr, t, procedure), 7);
  EXPECT_TRUE(cleared);
}

TEST(QtDialogRenderer, ProgramTemplatesRender) {
  for (const DialogTemplate* t : {&resources::AboutDialog(), &resources::SetDisplayWidthDialog()}) {
    // Measured with the renderer's own functions, so this test checks how positions follow from
    // the units; SampleUnits measures the units independently.
    DialogUnits units = UnitsOf(DialogFont(*t));
    RecordingProcedure procedure;
    // Counts the controls compared, so that a template without any numbered control cannot pass.
    int found = 0;
    WhenModalShows<QDialog>([&](QDialog* dialog) {
      EXPECT_EQ(dialog->windowTitle().toStdString(), t->caption);
      EXPECT_EQ(dialog->size(), QSize(units.X(t->width), units.Y(t->height)));
      for (const ControlTemplate& c : t->controls) {
        if (c.id == kNoControlId) continue;
        QWidget* w = Control(dialog, c.id);
        ASSERT_NE(w, nullptr) << t->name << " control " << c.id;
        EXPECT_EQ(w->pos(), QPoint(units.X(c.x), units.Y(c.y))) << t->name << " control " << c.id;
        ++found;
      }
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(RunTemplateDialog(nullptr, *t, procedure), 2) << t->name;
    EXPECT_GT(found, 0) << t->name;
  }
}

// A list box: its rows in a fixed-pitch font, a click on a row or a move by the keys is the list's
// command with that row as its text, and Enter still reaches the default button.
TEST(QtDialogRenderer, AListBoxSendsTheChosenRow) {
  const DialogTemplate& t = resources::DifferencesDialog();
  const int list = ids::differences::kList;
  RecordingProcedure procedure;
  std::vector<std::string> chosen;
  procedure.init = [&](DialogHandle& d) { d.FillList(list, {"00000002  1", "00000014  10", "00000024  2"}); };
  // Takes the row's text at each command of the list, so chosen holds the selections in the order
  // they were made.
  procedure.endsOn = [&](DialogHandle& d, int id) {
    if (id == list) chosen.push_back(d.GetText(list));
    return id == 1 || id == 2;
  };
  WhenModalShows<QDialog>([&](QDialog* dialog) {
    auto* rows = qobject_cast<QListWidget*>(Control(dialog, list));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->count(), 3);
    EXPECT_TRUE(rows->selectedItems().isEmpty()) << "a filled list has no row chosen, even with the focus";
    EXPECT_TRUE(QFontInfo(rows->font()).fixedPitch());
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list widget itself. It hits the second row, and the Down key then moves to the third.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1)).center());
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Return);
  });
  EXPECT_EQ(RunTemplateDialog(nullptr, t, procedure), 1);
  // The list may send more than one command for a step, so only the first and the last choice are
  // compared.
  ASSERT_GE(chosen.size(), 2u);
  EXPECT_EQ(procedure.commands.front(), list);
  EXPECT_EQ(chosen.front(), "00000014  10");
  EXPECT_EQ(chosen.back(), "00000024  2");
  EXPECT_EQ(procedure.commands.back(), 1);
}

}  // namespace
}  // namespace tabulon::qt
