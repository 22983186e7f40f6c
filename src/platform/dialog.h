// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog templates (data) and the procedure/handle pair through which the program runs a modal dialog.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The two commands every dialog knows: OK (Enter on no other button) and Cancel (Escape, the close
// box). RunDialog returns kDialogCancel for a dialog the host closes without the procedure's End.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// The most characters (code points, as the real window counts them) a dialog's control hands back
// through GetText, whatever was typed into it.
inline constexpr std::size_t kDialogTextLimit = 255;

// A UTF-8 text cut after its first kDialogTextLimit characters, as GetText hands it back.
inline std::string LimitDialogText(std::string_view utf8) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // A character begins at every byte that does not continue one.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && characters++ == kDialogTextLimit)
      return std::string(utf8.substr(0, i));
  }
  return std::string(utf8);
}

enum class ControlKind {
  Edit,
  StaticLeft,
  StaticRight,
  StaticCenter,
  GroupBox,
  PushButton,
  DefaultPushButton,
  AutoRadioButton,
  AutoCheckBox,
  DropDownList,
  Icon,
  // A list of rows, one chosen at a time; choosing a row (a click, or the arrow keys) sends the
  // control's command, and its text is the chosen row's.
  ListBox,
};

// The kinds of control that can hold the keyboard focus (a static text, group box or icon cannot).
constexpr bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::Edit:
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::AutoRadioButton:
    case ControlKind::AutoCheckBox:
    case ControlKind::DropDownList:
    case ControlKind::ListBox:
      return true;
    default:
      return false;
  }
}

enum ControlFlags : unsigned {
  kControlNone = 0,
  kControlDisabled = 1u << 0,
  kControlTabStop = 1u << 1,
  kControlAutoHScroll = 1u << 2,
  kControlGroupStart = 1u << 3,  // first radio button of a group
  kControlBorder = 1u << 4,
  kControlNoWrap = 1u << 5,
  kControlVScroll = 1u << 6,
  kControlFixedFont = 1u << 7,  // the text in a fixed-pitch font, so that columns of rows line up
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
  int id = kNoControlId;
  ControlKind kind = ControlKind::StaticLeft;
  std::string caption;                      // UTF-8; for an Icon the resource name ("TabulonIcon")
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  unsigned flags = kControlNone;
};

struct DialogTemplate {
  std::string name;                         // "Goto", "Find", ...
  std::string caption;                      // the window title
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  std::string fontName;                     // "MS Sans Serif", or empty for the system font
  int fontPoints = 8;
  std::vector<ControlTemplate> controls;
};

// What a dialog procedure may do with its open dialog. Texts are UTF-8.
class DialogHandle {
 public:
  virtual ~DialogHandle() = default;
  virtual void SetText(int id, const std::string& text) = 0;
  // The control's text, at most kDialogTextLimit characters of it (LimitDialogText).
  virtual std::string GetText(int id) const = 0;
  // Checks `id` and clears the other radio buttons with ids first..last.
  virtual void CheckRadio(int first, int last, int id) = 0;
  virtual bool IsChecked(int id) const = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual bool IsEnabled(int id) const = 0;
  // The entries of a drop-down list or the rows of a list box.
  virtual void FillList(int id, const std::vector<std::string>& items) = 0;
  virtual void SetFocus(int id) = 0;
  // Gives the "File Exists!" style text a large font of its own (face "Arial", 20 units high).
  virtual void SetLargeFont(int id) = 0;
  // Ends the dialog; RunDialog returns `result`.
  virtual void End(int result) = 0;
};

// The program's side of a dialog: opening, then each command (kDialogOk, kDialogCancel, else a control id).
class DialogProcedure {
 public:
  virtual ~DialogProcedure() = default;
  virtual void OnInit(DialogHandle& dialog) = 0;
  virtual void OnCommand(DialogHandle& dialog, int id) = 0;
};

// A dialog whose OK the procedure accepts or refuses: OK ends it with kDialogOk once Accept returns
// true (a refused OK leaves it open, Accept having told the user why), Cancel ends it with
// kDialogCancel, and any other command goes to OnControl.
class AcceptingProcedure : public DialogProcedure {
 public:
  void OnCommand(DialogHandle& dialog, int id) final {
    if (id == kDialogOk) {
      if (Accept(dialog)) dialog.End(kDialogOk);
    } else if (id == kDialogCancel) {
      dialog.End(kDialogCancel);
    } else {
      OnControl(dialog, id);
    }
  }

 protected:
  virtual bool Accept(DialogHandle& dialog) = 0;
  virtual void OnControl(DialogHandle&, int) {}
};

// The id of the checked radio button among first..last, or `fallback` when none is checked.
inline int CheckedRadio(const DialogHandle& dialog, int first, int last, int fallback) {
  for (int id = first; id <= last; ++id)
    if (dialog.IsChecked(id)) return id;
  return fallback;
}

// A radio group whose buttons stand, from `first` on, for the values of an enum in their order: the
// button of `value` checked, and the value of the checked button (`fallback` when none is).
template <typename Choice>
void CheckRadioOf(DialogHandle& dialog, int first, int count, Choice value) {
  dialog.CheckRadio(first, first + count - 1, first + static_cast<int>(value));
}
template <typename Choice>
Choice CheckedRadioOf(const DialogHandle& dialog, int first, int count, Choice fallback) {
  for (int i = 0; i < count; ++i)
    if (dialog.IsChecked(first + i)) return static_cast<Choice>(i);
  return fallback;
}

}  // namespace tabulon
