// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/dialog.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/codepage.h"
#include "values/byte_patterns.h"
#include "view/base_layout.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

std::size_t CharacterCount(const std::string& utf8) {
  return text::Utf8ToCodePoints(utf8).size();
}

// What a field shows for a remembered text: the text as typed while it is still the remembered one,
// else (a digit text rewritten by the search) the remembered bytes.
std::string ShownText(const std::string& cp1252, const std::string& typed) {
  if (text::Utf8ToCp1252(typed) == cp1252) return typed;
  return text::Cp1252ToUtf8(cp1252);
}

// The bytes a digit text gives, leaving the text itself as typed.
Bytes DigitBytes(const Program& program, const std::string& utf8) {
  std::string digits = text::Utf8ToCp1252(utf8);
  return DigitTextToBytes(digits, DigitGroupsOf(program.layout()));
}

void RefuseLengthChange(Program& program) {
  program.host.Beep(BeepKind::Warning);
  program.host.MessageBox(kFixedLengthRefusal, "Tabulon", {MessageIcon::Warning, MessageButtons::Ok, true});
}

class SearchDialog : public AcceptingProcedure {
 public:
  SearchDialog(Program& program, bool replace) : program_(program), replace_(replace) {}

  void OnInit(DialogHandle& dialog) override {
    const SearchOptions& o = program_.search;
    dialog.SetText(ids::search::kFind, ShownText(o.findText, o.findTyped));
    if (replace_) dialog.SetText(ids::search::kNewText, ShownText(o.replaceText, o.replaceTyped));
    CheckRadioOf(dialog, ids::search::kGlobal, 2, o.scope);
    CheckRadioOf(dialog, ids::search::kForward, 2, o.direction);
    CheckRadioOf(dialog, ids::search::kFromCursor, 2, o.origin);
    CheckRadioOf(dialog, ids::format::kFirst, kPatternFormatCount, o.format);
    CheckRadioOf(dialog, ids::search::kAnsi, 2, o.textEncoding);
    dialog.SetChecked(ids::search::kCaseSensitive, o.caseSensitive);
    if (replace_) dialog.SetChecked(ids::search::kPrompt, o.promptToReplace);
    dialog.SetText(ids::format::kDigits, program_.layout().baseName);
    dialog.Enable(ids::search::kAnsi, true);
    dialog.Enable(ids::search::kUnicode, true);
    dialog.Enable(ids::search::kTextOptions, true);
    dialog.SetFocus(ids::search::kFind);
  }

 private:
  bool Accept(DialogHandle& dialog) override {
    SearchOptions& o = program_.search;
    const std::string find = dialog.GetText(ids::search::kFind);
    const std::string newText = replace_ ? dialog.GetText(ids::search::kNewText) : std::string();
    const PatternFormat format = CheckedRadioOf(dialog, ids::format::kFirst, kPatternFormatCount, o.format);
    const TextEncoding encoding = CheckedRadioOf(dialog, ids::search::kAnsi, 2, o.textEncoding);
    if (replace_ && program_.document.insertMode == InsertMode::FixedLength &&
        (format == kFormatDigits || format == kFormatText) &&
        (CharacterCount(find) != CharacterCount(newText) ||
         // A character beyond 16 bits takes two units, and a long text is cut to the store: equal counts
         // can still give patterns of unequal length, which would change the length of the file.
         (format == kFormatText && encoding == kUnicode &&
          TextToBytes(find, true).size() != TextToBytes(newText, true).size()) ||
         // Blanks count as characters but are dropped from digits, so equal counts can give unequal bytes.
         (format == kFormatDigits && DigitBytes(program_, find).size() != DigitBytes(program_, newText).size()))) {
      RefuseLengthChange(program_);
      return false;
    }
    o.findTyped = find;
    o.findText = text::Utf8ToCp1252(find);
    if (replace_) {
      o.replaceTyped = newText;
      o.replaceText = text::Utf8ToCp1252(newText);
      o.promptToReplace = dialog.IsChecked(ids::search::kPrompt);
    }
    o.scope = CheckedRadioOf(dialog, ids::search::kGlobal, 2, o.scope);
    o.direction = CheckedRadioOf(dialog, ids::search::kForward, 2, o.direction);
    o.origin = CheckedRadioOf(dialog, ids::search::kFromCursor, 2, o.origin);
    o.format = format;
    o.textEncoding = encoding;
    o.caseSensitive = dialog.IsChecked(ids::search::kCaseSensitive);
    return true;
  }

  Program& program_;
  bool replace_;
};

Bytes PatternOf(Program& program, std::string& cp1252, std::string& typed) {
  const SearchOptions& o = program.search;
  if (o.format == kFormatText) {
    if (o.textEncoding == kUnicode) return TextToBytes(ShownText(cp1252, typed), true);
    return Bytes(cp1252.begin(), cp1252.end());
  }
  if (o.format == kFormatDigits) {
    Bytes bytes = DigitTextToBytes(cp1252, DigitGroupsOf(program.layout()));
    typed = text::Cp1252ToUtf8(cp1252);
    return bytes;
  }
  return ValueTextToBytes(cp1252, ValueFormatOf(o.format), ValueByteOrder(program));
}

void Start(Program& program, SearchMode mode) {
  SearchOptions& o = program.search;
  Bytes pattern = PatternOf(program, o.findText, o.findTyped);
  Bytes replacement = PatternOf(program, o.replaceText, o.replaceTyped);
  BeginSearch(program, mode, std::move(pattern), std::move(replacement));
}

}  // namespace

bool RunFindDialog(Program& program) {
  SearchDialog procedure(program, false);
  return program.host.RunDialog(resources::FindDialog(), procedure) == ids::kOk;
}

bool RunReplaceDialog(Program& program) {
  SearchDialog procedure(program, true);
  return program.host.RunDialog(resources::ReplaceDialog(), procedure) == ids::kOk;
}

void SearchCommand(Program& program) {
  if (RunFindDialog(program)) Start(program, SearchMode::Find);
}

void ReplaceCommand(Program& program) {
  if (RunReplaceDialog(program)) Start(program, SearchMode::Replace);
}

void SearchNextCommand(Program& program) {
  const SearchPattern& p = program.pattern;
  // The dialog checked the lengths only under the flag it saw; FIXED may have been switched on since.
  if (p.step != 0 && p.mode == SearchMode::Replace && program.document.insertMode == InsertMode::FixedLength &&
      p.pattern.size() != p.replacement.size()) {
    RefuseLengthChange(program);
    return;
  }
  SearchNext(program);
}

}  // namespace tabulon
