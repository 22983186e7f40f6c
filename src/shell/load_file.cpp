// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/load_file.h"

#include "document/files.h"
#include "platform/long_work.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

// Reads a file into the program's document and turns the outcome into message boxes. LoadDocument
// runs the read inside a progress scope, tells what became of bytes left by an interrupted save,
// then reduces the result to true or false. Its callers get no reason for a failure, so that has
// to be told here. TellChangedOnDisk stands apart from a load: it looks at the document already
// open.
constexpr const char* kLoadCaption = "Tabulon Load File";

void FileError(Program& program, const char* format, const std::string& path, int error) {
  std::string text = text::Format(format, {path});
  // With error 0 the box holds just the formatted sentence; any other number adds the system's
  // reason on a second line.
  if (error != 0) text += "\n" + SystemReason(error);
  program.host.Beep(BeepKind::Plain);
  program.host.MessageBox(text, kLoadCaption, {MessageIcon::Error, MessageButtons::Ok, false});
}

// What became of the old bytes a killed save of the file left aside, when there is something to say.
void TellRecovery(Program& program, const std::string& path, const Recovery& recovery) {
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
  // The text stays empty for a recovery of any other kind, and then no box appears.
  if (!text.empty()) program.host.MessageBox(text, kLoadCaption, {MessageIcon::Warning, MessageButtons::Ok, false});
}

}  // namespace

bool LoadDocument(Program& program, const std::string& path) {
  // Declared outside the block so that it outlives the LongWork, which is destroyed before any
  // message box below opens.
  LoadResult result;
  {
    // Only a pipe or a device is read slice by slice; a plain file opens at once.
    LongWork work(program.host, kLoadCaption, text::Format("Reading %s...", {path}), 0);
    result = ReadDocumentFile(program, path, work.Hook());
  }
  // Comes before the switch, so the user hears of restored or kept bytes even when the load failed
  // or was cancelled.
  TellRecovery(program, path, result.recovery);
  switch (result.kind) {
    case LoadResult::Loaded:
      return true;
    case LoadResult::OpenFailed:
      FileError(program, "Unable to open %s!", path, result.error);
      return false;
    case LoadResult::ReadFailed:
      FileError(program, "Unable to read %s!", path, result.error);
      return false;
    case LoadResult::NoMemory:
      program.host.Beep(BeepKind::Warning);
      program.host.MessageBox(text::Format("Not enough memory to open %s!", {path}), "Tabulon Open File",
                              {MessageIcon::Warning, MessageButtons::Ok, true});
      return false;
    // The user stopped the read, so there is nothing to tell.
    case LoadResult::Cancelled:
      return false;
  }
  return false;
}

void TellChangedOnDisk(Program& program) {
  if (!DocumentChangedOnDisk(program.document)) return;
  program.host.Beep(BeepKind::Warning);
  program.host.MessageBox(text::Format("File %s has been changed on disk by another program.", {program.document.path}),
                          kLoadCaption, {MessageIcon::Warning, MessageButtons::Ok, true});
}

}  // namespace tabulon
