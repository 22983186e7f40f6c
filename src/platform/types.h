// SPDX-License-Identifier: GPL-3.0-or-later
// Value types shared by the program and its hosts. No host's headers here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tabulon {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};
inline constexpr Color kBlue{0, 0, 255};
inline constexpr Color kRed{255, 0, 0};
inline constexpr Color kMagenta{255, 0, 255};
// The paper under bytes that differ from the compared file.
inline constexpr Color kAmber{255, 210, 110};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The two screen fonts. The OEM font shows bytes in code page 437, the ANSI font in 1252.
enum class FontKind { Oem, Ansi };

struct TextMetrics {
  int height = 0;           // tmHeight
  int externalLeading = 0;  // tmExternalLeading
  int averageCharWidth = 0;
  int maxCharWidth = 0;
};

// Answers of a message box, with the numbers the program compares against.
enum MessageAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

enum class MessageIcon { None, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, YesNoCancel };

struct MessageBoxStyle {
  MessageIcon icon = MessageIcon::Warning;
  MessageButtons buttons = MessageButtons::Ok;
  bool owned = true;  // owned by the main window, or free-standing
};

// The program's plain warning: the warning icon, OK, owned by the main window.
inline constexpr MessageBoxStyle kWarningOk{MessageIcon::Warning, MessageButtons::Ok, true};

// A box closed without a button (Escape, its close box, no one to ask) answers as its most cautious
// button: Cancel where there is one, No in a Yes/No question, OK in a notice.
constexpr MessageAnswer EscapeAnswer(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
      return kAnswerOk;
    case MessageButtons::YesNo:
      return kAnswerNo;
    case MessageButtons::YesNoCancel:
      return kAnswerCancel;
  }
  return kAnswerCancel;
}

// Beep sounds: the warning sound (MB_ICONWARNING / MB_ICONEXCLAMATION, 48) or the plain one (MB_OK, 0).
enum class BeepKind { Warning, Plain };

// The size types of a size message.
enum SizeType : int { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

// Scroll bar requests, numbered as the program's move codes expect.
enum ScrollCode : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEnd = 8,
};

enum class MouseButton { Left, Right };

// Which window holds the keyboard focus: the dump, one inspector field (by control id), or another one.
struct Focus {
  enum Kind { Dump, Field, Other } kind = Dump;
  int fieldId = 0;
  friend bool operator==(const Focus&, const Focus&) = default;
};

// A key press as the host reports it to the accelerator lookup.
// Virtual keys use the numbers below, and the letters and digits their upper-case character codes
// (0x41 for the H key); characters are code page 1252 bytes.
enum VirtualKey : int {
  kKeyNone = 0,
  kKeyBackspace = 0x08,
  kKeyTab = 0x09,
  kKeyEnter = 0x0D,
  kKeyEscape = 0x1B,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
  kKeyF1 = 0x70,
  kKeyF2 = 0x71,
  kKeyF3 = 0x72,
  kKeyF4 = 0x73,
  kKeyF6 = 0x75,
};

struct KeyPress {
  int virtualKey = kKeyNone;  // the key, when it is one of VirtualKey
  int character = -1;         // the character the key produces (with Alt: the character Alt and the key give), or -1
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
};

using Bytes = std::vector<std::uint8_t>;

}  // namespace tabulon
