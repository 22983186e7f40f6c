// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_commands.h"

#include <string>

#include "compare/compare.h"
#include "document/document.h"
#include "document/files.h"
#include "document/history.h"
#include "navigation/cursor.h"
#include "shell/load_file.h"
#include "shell/recent_files.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {

namespace {

constexpr const char* kUntitled = "untitled.hex";

void SetWindowTitle(Program& program, const std::string& shown) {
  program.host.SetTitle(text::Format("Tabulon - %s", {shown}));
}

void EnableSave(Program& program, bool enabled) {
  program.window.saveEnabled = enabled;
  program.host.EnableMenuItem(Command::Save, enabled);
}

// A new or loaded document starts at its first byte with nothing selected.
void ResetView(Program& program) {
  program.view.topLine = 0;
  program.view.cursorOffset = 0;
  program.view.cursorColumn = 0;
  program.view.cursorRow = 0;
  program.selection.start = 0;
  program.selection.end = 0;
}

}  // namespace

void NewCommand(Program& program) {
  Document& document = program.document;
  const std::string oldPath = document.path;
  const std::string oldName = document.name;
  if (SavePrompt(program, "Tabulon File New", false) == kAnswerCancel) return;
  if (!NewDocument(program)) {
    program.host.Beep(BeepKind::Warning);
    program.host.MessageBox("Not enough memory available!", "Tabulon New File",
                            {MessageIcon::Warning, MessageButtons::Ok, true});
    document.path = oldPath;
    document.name = oldName;
    RepaintWindow(program);  // the question may have saved the document that stays
    return;
  }
  // A new document has never been saved: it counts as changed from the start, without a change.
  document.modified = true;
  // The marks belonged to the document that was there.
  EndCompare(program);
  ResetView(program);
  ClearHistory(program);
  document.insertMode = InsertMode::Inserting;
  program.host.CheckMenuItem(Command::FixedLength, false);
  SetWindowTitle(program, kUntitled);
  document.path = kUntitled;
  document.name = kUntitled;
  ForgetDocumentFile(program);
  // A new document has no file yet: only Save As (or the question at New, Open and closing) saves it.
  EnableSave(program, false);
  Reposition(program, Move::Start);
}

namespace {

// Open once the question is answered: `choose` names the file (false when the user gives none).
template <typename Choose>
OpenOutcome OpenChosenFile(Program& program, Choose choose) {
  Document& document = program.document;
  const std::string oldPath = document.path;
  const std::string oldName = document.name;
  if (SavePrompt(program, "Tabulon File Open", false) == kAnswerCancel) return OpenOutcome::Cancelled;
  const bool chosen = choose(document.path, document.name);
  if (!chosen || !LoadDocument(program, document.path)) {
    document.path = oldPath;
    document.name = oldName;
    // The question may have saved the document that stays: its Mod goes.
    RepaintWindow(program);
    return chosen ? OpenOutcome::Failed : OpenOutcome::Cancelled;
  }
  EndCompare(program);
  ResetView(program);
  ClearHistory(program);
  SetWindowTitle(program, document.name);
  EnableSave(program, true);
  Reposition(program, Move::Start);
  RememberRecentFile(program, document.path);
  return OpenOutcome::Opened;
}

}  // namespace

void OpenCommand(Program& program) {
  OpenChosenFile(program, [&](std::string& path, std::string& name) { return ChooseOpenFile(program, path, name); });
}

OpenOutcome OpenFileCommand(Program& program, const std::string& path) {
  return OpenChosenFile(program, [&](std::string& chosenPath, std::string& name) {
    chosenPath = path;
    const std::size_t slash = path.find_last_of('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
  });
}

void SaveCommand(Program& program) {
  // Its keys reach it while the item is greyed: they do nothing, and in ASCII mode they type nothing.
  if (!program.window.saveEnabled) return;
  SaveDocument(program);
  RepaintWindow(program);
}

void SaveAsCommand(Program& program) {
  Document& document = program.document;
  std::string path = document.path;
  std::string name = document.name;
  if (!ChooseSaveFile(program, path, name)) return;
  document.path = path;
  document.name = name;
  // The dialog has asked before replacing a file: no question about changes on disk here. What stands at
  // the new path afterwards is what later saves compare with.
  if (WriteDocument(program, document.path)) {
    document.modified = false;
    MarkSaved(program);
    RememberRecentFile(program, document.path);
  }
  DocumentFileWritten(program);
  SetWindowTitle(program, document.name);
  EnableSave(program, true);
  RepaintWindow(program);
}

void SaveSelectionCommand(Program& program) {
  if (!program.selection.NonEmpty()) {
    program.host.MessageBox("No Data Selected", "Tabulon Save Selection",
                            {MessageIcon::Warning, MessageButtons::Ok, true});
    return;
  }
  // Its own path and name: the document's stay as they are.
  std::string path;
  std::string name;
  if (!ChooseSaveFile(program, path, name)) return;
  WriteSelection(program, path);
}

}  // namespace tabulon
