// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/print.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "output/hex_print_dialog.h"
#include "output/text_dump.h"
#include "platform/long_work.h"
#include "state/program.h"
#include "text/codepage.h"
#include "text/format.h"

namespace tabulon {
namespace {

CharacterRule PrintRule(int fontNumber) {
  if (fontNumber == 1) return PrintCharacterOem;
  if (fontNumber == 2) return PrintCharacterAnsi;
  return PrintCharacterRaw;
}

// Left edge of a text centred on the page; negative when it is wider than the page.
int Centred(const std::string& text, int pageWidth, int charWidth) {
  return (pageWidth - static_cast<int>(text.size()) * charWidth) / 2;
}

}  // namespace

char PrintCharacterOem(std::uint8_t byte) {
  return byte >= 32 && byte <= 127 ? static_cast<char>(byte) : '.';
}
char PrintCharacterAnsi(std::uint8_t byte) {
  return byte < 32 ? '.' : static_cast<char>(byte);
}
char PrintCharacterRaw(std::uint8_t byte) {
  return static_cast<char>(byte);
}

namespace {

// A print the user cancelled: the pages that reached the printer, of how many, when it could not be withdrawn.
struct UnwithdrawnPrint {
  std::uint32_t printed = 0;
  std::uint64_t pages = 0;
};

// Prints the range; when cancelled, the job is withdrawn, or what could not be is returned.
std::optional<UnwithdrawnPrint> PrintPages(Program& program, const std::unique_ptr<PrinterDevice>& printer) {
  const TextMetrics metrics = printer->Metrics();
  // A device reporting no line height would never fill a page; one pixel keeps the pages finite.
  const int lh = std::max(1, metrics.height + metrics.externalLeading);
  const int cw = metrics.maxCharWidth;
  const Size page = printer->PageSize();
  const Size dpi = printer->PixelsPerInch();
  const int x = static_cast<int>(0.75 * dpi.width);
  const int y0 = static_cast<int>(0.75 * dpi.height);
  const int limit = page.height - 3 * lh - y0;

  const std::string header = text::Format("Tabulon - %s", {text::Utf8ToCp1252(program.document.path)});
  auto footer = [&](std::uint32_t number) { return text::Format("Page %lu", {number}); };

  const RangeEntry& range = program.hexPrint;
  const TextDump dump(program, range.offset, range.count, PrintRule(program.settings.fontNumber));
  const Offset last = dump.LastLine();
  // The box counts pages: each holds n lines, the last one what is left.
  const std::uint64_t perPage = std::max(1, (page.height - 2 * y0) / lh - 4);
  const std::uint64_t lines = std::uint64_t{last} - dump.FirstLine() + 1;
  const std::uint64_t pages = (lines + perPage - 1) / perPage;
  LongWork work(program.host, "Tabulon Print",
                program.document.name.empty()
                    ? std::string("Printing")
                    : text::Utf8ToCp1252(text::Format("Printing %s", {program.document.name})),
                pages, "pages");

  printer->StartDocument("Tabulon Print");
  printer->StartPage();
  bool pageOpen = true;
  std::uint32_t pageNumber = 1;
  int y = y0;
  std::string line;
  for (Offset l = dump.FirstLine();; ++l) {
    if (y == y0) {
      printer->Text(Centred(header, page.width, cw), y, header);
      y += 2 * lh;
    }
    y += lh;
    line.clear();
    dump.AppendLine(line, l);
    printer->Text(x, y, line);
    if (y > limit) {
      const std::string text = footer(pageNumber);
      printer->Text(Centred(text, page.width, cw), y + 3 * lh, text);
      printer->EndPage();
      pageOpen = false;
      if (!work.Advance(pageNumber)) {
        // Nothing of a cancelled print reaches the printer, where the printer lets the job be withdrawn.
        if (printer->AbortDocument()) return std::nullopt;
        return UnwithdrawnPrint{pageNumber, pages};
      }
      ++pageNumber;
      if (l != last) {
        printer->StartPage();
        pageOpen = true;
      }
      y = y0;
    }
    if (l == last) break;
  }
  if (pageOpen) {
    while (y <= limit) y += lh;
    const std::string text = footer(pageNumber);
    printer->Text(Centred(text, page.width, cw), y + 3 * lh, text);
    printer->EndPage();
  }
  printer->EndDocument();
  return std::nullopt;
}

}  // namespace

void PrintCommand(Program& program) {
  if (!RunHexPrintDialog(program)) return;
  std::unique_ptr<PrinterDevice> printer = program.host.ChoosePrinter();
  if (!printer) return;
  program.host.SetWaitCursor(true);
  const std::optional<UnwithdrawnPrint> unwithdrawn = PrintPages(program, printer);
  printer.reset();
  program.host.SetWaitCursor(false);
  // Pages that are already on their way cannot be taken back: the user is told, as Send to Port tells
  // the bytes it sent.
  if (unwithdrawn)
    program.host.MessageBox(text::Format("Printing stopped after %lu of %lu pages.\nThe pages already sent to the "
                                         "printer could not be withdrawn.",
                                         {unwithdrawn->printed, unwithdrawn->pages}),
                            "Tabulon Print", {MessageIcon::Warning, MessageButtons::Ok, true});
}

}  // namespace tabulon
