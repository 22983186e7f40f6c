#include "output/port_output.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "navigation/range_entry.h"
#include "resources/dialogs.h"
#include "shell/program.h"

namespace tabulon {
namespace {

constexpr int kPortList = 109;

class SendPortProcedure : public RangeDialogProcedure {
 public:
  explicit SendPortProcedure(Program& program)
      : RangeDialogProcedure(
            program, program.sendPort,
            RangeDialogKind{false, true, false, 103, "SendPort range exceeds\nthe size of the file.",
                            "SendPort Count is negative or was\nspecified as an offset less than the\nstarting offset.",
                            "Tabulon SendPort"}) {}

 private:
  void OnOpen(DialogHandle& dialog) override {
    dialog.FillList(kPortList, {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"});
    dialog.SetText(kPortList, program_.port.portName);
  }

  bool OnAccept(DialogHandle& dialog) override {
    program_.port.portName = dialog.GetText(kPortList).substr(0, kPortNameLength);
    return fields_.Accept(dialog);
  }
};

}  // namespace

bool RunSendPortDialog(Program& program) {
  SendPortProcedure procedure(program);
  return RunRangeDialog(program, resources::SendPortDialog(), procedure);
}

void SendPortCommand(Program& program) {
  if (!RunSendPortDialog(program)) return;
  Host& host = program.host;
  host.SetWaitCursor(true);
  std::unique_ptr<PortDevice> device;
  if (!program.port.portName.empty()) device = host.OpenPort(program.port.portName);
  if (!device) {
    host.SetWaitCursor(false);
    return;
  }

  const std::uint32_t end = program.sendPort.offset + program.sendPort.count;
  std::uint32_t pos = program.sendPort.offset;
  for (;;) {
    // Commands run by the pump may have moved or shrunk the bytes: look them up afresh and never read
    // past the current end; a document that shrank below the range ends the transfer at its end.
    const Document& document = program.document;
    const std::uint32_t available = pos < document.size ? document.size - pos : 0;
    const std::size_t len = std::min<std::size_t>({kPortChunkSize, end - pos, available});
    if (len == 0) break;
    if (device->Write(document.bytes() + pos, len) < len) break;
    pos += static_cast<std::uint32_t>(len);
    // A quit met here stays pending, so the main message loop still ends the program.
    if (host.PumpPendingMessages()) break;
    if (len < kPortChunkSize || pos >= end) break;
  }
  device.reset();
  host.SetWaitCursor(false);
}

}  // namespace tabulon
