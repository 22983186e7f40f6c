// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/port_output.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/spans.h"
#include "navigation/range_entry.h"
#include "resources/dialog_ids.h"
#include "resources/dialogs.h"
#include "state/program.h"
#include "text/format.h"

namespace tabulon {
namespace {

constexpr int kPortList = 109;

class SendPortProcedure : public RangeDialogProcedure {
 public:
  explicit SendPortProcedure(Program& program)
      : RangeDialogProcedure(
            program, program.sendPort,
            RangeDialogKind{false, true, false, ids::range::kOffset, "SendPort range exceeds\nthe size of the file.",
                            "SendPort Count is negative or was\nspecified as an offset less than the\nstarting offset.",
                            "Tabulon SendPort"}) {}

 private:
  void OnOpen(DialogHandle& dialog) override {
    dialog.FillList(kPortList, {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"});
    dialog.SetText(kPortList, program_.port.portName);
  }

  bool Accept(DialogHandle& dialog) override {
    program_.port.portName = dialog.GetText(kPortList).substr(0, kPortNameLength);
    return fields_.Accept(dialog);
  }
};

}  // namespace

bool RunSendPortDialog(Program& program) {
  SendPortProcedure procedure(program);
  return RunRangeDialog(program, resources::SendPortDialog(), procedure);
}

namespace {

constexpr const char* kCaption = "Tabulon SendPort";

void ShowPortFailure(Program& program, const std::string& text) {
  program.host.Beep(BeepKind::Warning);
  program.host.MessageBox(text, kCaption, {MessageIcon::Warning, MessageButtons::Ok, true});
}

std::string ProgressText(const std::string& port, Offset sent, Offset total) {
  return text::Format("Sending to %s\n%lu of %lu bytes sent", {port.c_str(), sent, total});
}

// Ends the transfer state whichever way the loop was left.
class Transfer {
 public:
  explicit Transfer(Program& program) : program_(program) {
    program_.port.transferring = true;
    program_.host.EnableMenuItem(Command::SendPort, false);
  }
  ~Transfer() {
    program_.port.transferring = false;
    program_.host.EnableMenuItem(Command::SendPort, true);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

 private:
  Program& program_;
};

}  // namespace

void SendPortCommand(Program& program) {
  if (!RunSendPortDialog(program)) return;
  Host& host = program.host;
  const std::string port = program.port.portName;
  // No port chosen: nothing to send to and nothing to say.
  if (port.empty()) return;
  host.SetWaitCursor(true);
  std::unique_ptr<PortDevice> device = host.OpenPort(port);
  if (!device) {
    host.SetWaitCursor(false);
    ShowPortFailure(program, text::Format("Unable to open %s!", {port.c_str()}));
    return;
  }

  const Offset total = program.sendPort.count;
  const std::uint64_t end = static_cast<std::uint64_t>(program.sendPort.offset) + total;
  Offset pos = program.sendPort.offset;
  bool failed = false;
  {
    Transfer transfer(program);
    std::unique_ptr<ProgressBox> progress = host.ShowProgress(kCaption, ProgressText(port, 0, total), false);
    if (progress) progress->SetBar(0, total);
    std::uint8_t chunk[kPortChunkSize];
    while (pos < end) {
      // Commands run by the pump may have moved or shrunk the bytes: look them up afresh and never read
      // past the current end; a document that shrank below the range ends the transfer at its end.
      const Document& document = program.document;
      const Offset available = pos < document.size ? document.size - pos : 0;
      const std::size_t len = std::min<std::uint64_t>({kPortChunkSize, end - pos, available});
      if (len == 0) break;
      ReadBytes(document, pos, {chunk, len});
      const std::optional<std::size_t> written = device->Write(chunk, len);
      if (!written) {
        failed = true;
        break;
      }
      pos += static_cast<Offset>(*written);
      if (*written > 0) {
        if (progress) {
          progress->SetText(ProgressText(port, pos - program.sendPort.offset, total));
          progress->SetBar(pos - program.sendPort.offset, total);
        }
      } else {
        // The port takes nothing now: sleep until it can, then let the window have its messages.
        device->WaitWritable(kPortWaitMilliseconds);
      }
      // A quit met here stays pending, so the main message loop still ends the program.
      if (host.PumpPendingMessages()) break;
      if (progress && progress->Stopped()) break;
    }
  }
  device.reset();
  host.SetWaitCursor(false);
  if (failed) {
    const Offset sent = pos - program.sendPort.offset;
    ShowPortFailure(program, text::Format("Unable to write to %s!\n%lu bytes sent, %lu bytes not sent.",
                                          {port.c_str(), sent, total - sent}));
  }
}

}  // namespace tabulon
