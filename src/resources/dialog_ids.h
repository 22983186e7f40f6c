// SPDX-License-Identifier: GPL-3.0-or-later
// The control ids of every dialog, one set each, used by its template, its procedure and its tests.
// The values are the dialogs' own; a radio group's buttons follow each other from its first id.
#pragma once

#include "platform/dialog.h"

namespace tabulon::ids {

// Every dialog: the OK (Enter) and Cancel (Escape, the close box) commands.
inline constexpr int kOk = kDialogOk;
inline constexpr int kCancel = kDialogCancel;

// The offset and count rows of the five range dialogs (`offset` is 101 in ASCII_Export).
namespace range {
inline constexpr int kOffset = 103;
inline constexpr int kCount = 102;
inline constexpr int kOffsetRadix = 104;  // the radix of the current base
inline constexpr int kOffsetDecimal = 105;
inline constexpr int kCountRadix = 106;
inline constexpr int kCountDecimal = 107;
inline constexpr int kEntireFile = 108;  // HexPrint and SendPort
inline constexpr int kOffsetLabel = 200;
inline constexpr int kCountLabel = 201;
}  // namespace range

// The format radio buttons of BlockFill, Find, Replace and ASCII_Export: the eight value formats
// S8..FP64, then Hex and ASCII (or Text) where the dialog has them.
namespace format {
inline constexpr int kGroup = 111;
inline constexpr int kS8 = 112;
inline constexpr int kU8 = 113;
inline constexpr int kS16 = 114;
inline constexpr int kU16 = 115;
inline constexpr int kS32 = 116;
inline constexpr int kU32 = 117;
inline constexpr int kFP32 = 118;
inline constexpr int kFP64 = 119;
inline constexpr int kFirst = kS8;
inline constexpr int kDigits = 120;  // the digits of the current base; captioned with its name
inline constexpr int kText = 121;
}  // namespace format

namespace about {
inline constexpr int kAuthor = 101;
inline constexpr int kCopyright = 102;
inline constexpr int kTitle = 103;
inline constexpr int kVersion = 104;
inline constexpr int kSupportText = 105;
inline constexpr int kSupportGroup = 106;
inline constexpr int kIcon = 908;
}  // namespace about

namespace display_width {
inline constexpr int kWidth = 101;
}  // namespace display_width

namespace go_to {
inline constexpr int kOffset = 102;
inline constexpr int kBaseGroup = 103;
inline constexpr int kDecimal = 104;
inline constexpr int kRadix = 105;  // the radix of the current base
inline constexpr int kModeGroup = 106;
inline constexpr int kAbsolute = 107;
inline constexpr int kRelative = 108;
}  // namespace go_to

namespace block_fill {
inline constexpr int kText = 101;
}  // namespace block_fill

namespace send_port {
inline constexpr int kPort = 109;
}  // namespace send_port

namespace ascii_export {
inline constexpr int kOffset = 101;
inline constexpr int kSkip = 103;
inline constexpr int kSkipRadix = 108;
inline constexpr int kSkipDecimal = 109;
inline constexpr int kExportIndex = 110;
inline constexpr int kAddOffset = 120;
inline constexpr int kSpace = 121;
inline constexpr int kComma = 122;
inline constexpr int kTab = 123;
inline constexpr int kDelimiterGroup = 124;
}  // namespace ascii_export

namespace export_exists {
inline constexpr int kReplace = 101;
inline constexpr int kAppendBelow = 102;
inline constexpr int kAppendSideBySide = 103;
inline constexpr int kMessage = 110;
}  // namespace export_exists

// Find and Replace.
namespace search {
inline constexpr int kFind = 101;
inline constexpr int kScopeGroup = 102;
inline constexpr int kGlobal = 103;
inline constexpr int kSelected = 104;
inline constexpr int kDirectionGroup = 105;
inline constexpr int kForward = 106;
inline constexpr int kBackward = 107;
inline constexpr int kOriginGroup = 108;
inline constexpr int kFromCursor = 109;
inline constexpr int kEntireScope = 110;
inline constexpr int kCaseSensitive = 122;
inline constexpr int kNewText = 123;  // Replace only
inline constexpr int kPrompt = 124;   // Replace only
inline constexpr int kAnsi = 515;
inline constexpr int kUnicode = 516;
inline constexpr int kTextOptions = 517;
}  // namespace search

// The list of differences of a compare: a click on a row goes to its run.
namespace differences {
inline constexpr int kSummary = 101;
inline constexpr int kHeading = 102;
inline constexpr int kList = 103;
}  // namespace differences

}  // namespace tabulon::ids
