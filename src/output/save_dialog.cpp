// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/save_dialog.h"

#include <filesystem>
#include <system_error>

#include "document/safe_file.h"
#include "state/output_state.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"

namespace tabulon {

// Asks for an output file, words its failures and keeps the window alive while a pipe blocks. Each
// command passes its own SaveDialogMemory, which is updated on every call, so a cancel also
// replaces the remembered path. FileMessage leaves its text unconverted, because ShowOutputWarning
// does the conversion to code page 1252.
std::optional<FileChoice> ChooseOutputFile(Program& program, SaveDialogMemory& memory, const std::string& title,
                                           bool askBeforeReplacing) {
  SaveDialogRequest request;
  request.title = title;
  request.askBeforeReplacing = askBeforeReplacing;
  if (memory.used) {
    request.initialDirectory = memory.lastPath;
  } else {
    // The error_code overload reports failure without throwing; the request then keeps its default
    // directory.
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) request.initialDirectory = here.string();
  }
  std::optional<FileChoice> choice = program.host.ChooseSaveFile(request);
  memory.used = true;
  memory.lastPath = choice ? choice->path : std::string();
  return choice;
}

std::string FileMessage(const char* format, const std::string& path, int error) {
  std::string text = text::Format(format, {path});
  // An error of 0 means there is no system reason, so the text stays without the extra line.
  if (error != 0) text += "\n" + SystemReason(error);
  return text;
}

PipeWait::PipeWait(Program& program, const std::string& caption, const std::string& path)
    : program_(program), caption_(caption), path_(path) {}

PipeWait::~PipeWait() = default;

bool PipeWait::operator()() {
  // Created on the first wait and kept for later ones, so a write that never waits shows no box.
  if (!box_)
    box_ = program_.host.ShowProgress(caption_,
                                      text::Utf8ToCp1252(text::Format("Waiting for the program "
                                                                      "that reads %s",
                                                                      {path_})),
                                      true);
  // Pumped before Stopped is asked, so that a click on Stop already queued can count in this call.
  if (program_.host.PumpPendingMessages()) return false;
  return !(box_ && box_->Stopped());
}

void ShowOutputWarning(Program& program, const std::string& text, const std::string& caption) {
  // Paths are UTF-8 on this system; message texts are code page 1252.
  program.host.MessageBox(text::Utf8ToCp1252(text), caption,
                          MessageBoxStyle{MessageIcon::Warning, MessageButtons::Ok, true});
}

}  // namespace tabulon
