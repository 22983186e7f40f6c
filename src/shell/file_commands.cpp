// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/file_commands.h"

#include <string>

#include "compare/compare.h"
#include "document/document.h"
#include "document/files.h"
#include "document/history.h"
#include "navigation/cursor.h"
#include "platform/long_work.h"
#include "shell/load_file.h"
#include "shell/recent_files.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {

namespace {

constexpr const char* kUntitled = "untitled.hex";
constexpr const char* kSaveCaption = "Tabulon Save File";
constexpr const char* kSaveSelectionCaption = "Tabulon Save Selection";

std::string NameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that cannot be opened or written: the plain beep and a free-standing error box, the system's
// reason (when there is one) on a second line.
void FileError(Program& program, const char* format, const std::string& path, const std::string& caption, int error) {
  std::string text = text::Format(format, {path});
  if (error != 0) text += "\n" + SystemReason(error);
  program.host.Beep(BeepKind::Plain);
  program.host.MessageBox(text, caption, {MessageIcon::Error, MessageButtons::Ok, false});
}

// A write of the document's bytes under the progress box: `write` is given the progress to report to.
template <typename Write>
SaveResult WriteWithProgress(Program& program, const std::string& caption, const std::string& what, Write write) {
  LongWork work(program.host, caption, what, 0);
  return write(SaveProgress{[&work](std::uint64_t total) { work.SetTotal(total); }, work.Hook()});
}

// What a write did, told as the user needs it: a copy that a killed save left and that could not be
// put back, then why the write failed. A write the user stopped says nothing.
void TellWrite(Program& program, const std::string& path, const SaveResult& result, const std::string& caption) {
  // The file's new bytes replace what a killed save had put back; only a copy kept elsewhere is told of.
  if (result.recovery.kind != Recovery::Restored) TellRecovery(program, path, result.recovery, caption);
  if (result.written || result.failure.stage == WriteFailure::Cancelled) return;
  FileError(program, result.failure.stage == WriteFailure::Open ? "Unable to open %s!" : "Unable to write %s!", path,
            caption, result.failure.error);
}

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
    name = NameOf(path);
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
  const std::string oldPath = document.path;
  const std::string oldName = document.name;
  document.path = path;
  document.name = name;
  // The dialog has asked before replacing a file: no question about changes on disk here. What stands at
  // the new path afterwards is what later saves compare with.
  const SaveResult result =
      WriteWithProgress(program, kSaveCaption, text::Format("Saving %s", {path}),
                        [&](const SaveProgress& progress) { return WriteDocument(program, path, progress); });
  TellWrite(program, path, result, kSaveCaption);
  if (result.failure.stage == WriteFailure::Cancelled && !result.written) {
    // Stopped by the user: the document keeps its own file, as before the command.
    document.path = oldPath;
    document.name = oldName;
    RepaintWindow(program);
    return;
  }
  if (result.written) {
    document.modified = false;
    MarkSaved(program);
    RememberRecentFile(program, document.path);
  }
  DocumentFileWritten(program, result.written);
  SetWindowTitle(program, document.name);
  EnableSave(program, true);
  RepaintWindow(program);
}

void SaveSelectionCommand(Program& program) {
  if (!program.selection.NonEmpty()) {
    program.host.MessageBox("No Data Selected", kSaveSelectionCaption,
                            {MessageIcon::Warning, MessageButtons::Ok, true});
    return;
  }
  // Its own path and name: the document's stay as they are.
  std::string path;
  std::string name;
  if (!ChooseSaveFile(program, path, name)) return;
  const SaveResult result =
      WriteWithProgress(program, kSaveSelectionCaption, text::Format("Saving the selection to %s", {path}),
                        [&](const SaveProgress& progress) { return WriteSelection(program, path, progress); });
  TellWrite(program, path, result, kSaveSelectionCaption);
}

SaveOutcome SaveDocument(Program& program) {
  const std::string path = program.document.path;
  if (DocumentFileChanged(program)) {
    int answer = program.host.MessageBox(
        text::Format("File %s has been changed on disk by another program.\nOverwrite it?", {path}), kSaveCaption,
        {MessageIcon::Question, MessageButtons::YesNo, true});
    if (answer != kAnswerYes) return SaveOutcome::Declined;
  }
  const SaveResult result =
      WriteWithProgress(program, kSaveCaption, text::Format("Saving %s", {path}),
                        [&](const SaveProgress& progress) { return WriteDocument(program, path, progress); });
  TellWrite(program, path, result, kSaveCaption);
  if (!result.written)
    return result.failure.stage == WriteFailure::Cancelled ? SaveOutcome::Cancelled : SaveOutcome::Failed;
  DocumentSaved(program);
  return SaveOutcome::Written;
}

int SavePrompt(Program& program, const std::string& caption, bool shutdown) {
  if (!program.document.modified) return kAnswerYes;
  MessageBoxStyle style{MessageIcon::Question, shutdown ? MessageButtons::YesNo : MessageButtons::YesNoCancel, true};
  int answer = program.host.MessageBox(
      text::Format("File %s has been modified!\nDo you wish to save?", {program.document.path}), caption, style);
  if (answer != kAnswerYes) return answer;
  // No to the question about a file changed on disk keeps the edits open, as Cancel does, and so does
  // stopping the save; at the end of the session, which cannot be cancelled, they only skip the write.
  const SaveOutcome outcome = SaveDocument(program);
  if ((outcome == SaveOutcome::Declined || outcome == SaveOutcome::Cancelled) && !shutdown) return kAnswerCancel;
  return answer;
}

bool ChooseOpenFile(Program& program, std::string& path, std::string& name) {
  path.clear();
  name.clear();
  std::optional<FileChoice> choice = program.host.ChooseOpenFile("Tabulon Open File");
  if (!choice) return false;
  path = choice->path;
  name = choice->name.empty() ? NameOf(choice->path) : choice->name;
  return true;
}

bool ChooseSaveFile(Program& program, std::string& path, std::string& name) {
  SaveDialogRequest request;
  request.title = kSaveCaption;
  request.initialName = path;
  request.askBeforeReplacing = true;
  std::optional<FileChoice> choice = program.host.ChooseSaveFile(request);
  if (!choice) return false;
  path = choice->path;
  name = choice->name.empty() ? NameOf(choice->path) : choice->name;
  return true;
}

void TellRecovery(Program& program, const std::string& path, const Recovery& recovery, const std::string& caption) {
  std::string text;
  if (recovery.kind == Recovery::Restored)
    text = text::Format("File %s was being saved when the program stopped.\nIts previous contents have been put back.",
                        {path});
  else if (recovery.kind == Recovery::Kept)
    text = text::Format(
        "File %s was being saved when the program stopped and has been changed since.\nIts previous "
        "contents are kept in %s.",
        {path, recovery.where});
  else if (recovery.kind == Recovery::Left)
    text = text::Format(
        "File %s was being saved when the program stopped.\nIts previous contents could not be put "
        "back; they stay in %s.",
        {path, recovery.where});
  if (!text.empty()) program.host.MessageBox(text, caption, {MessageIcon::Warning, MessageButtons::Ok, false});
}

}  // namespace tabulon
