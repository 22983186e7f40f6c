// SPDX-License-Identifier: GPL-3.0-or-later
// The printer device over a QPrinter, and the raw port devices.
#pragma once

#include <QFont>
#include <QPainter>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

class QPrinter;
class QWidget;

namespace tabulon::qt {

class QtPrinterDevice : public PrinterDevice {
 public:
  explicit QtPrinterDevice(std::unique_ptr<QPrinter> printer);
  ~QtPrinterDevice() override;
  TextMetrics Metrics() const override;
  Size PageSize() const override;
  Size PixelsPerInch() const override;
  void StartDocument(const std::string& name) override;
  void StartPage() override;
  void Text(int x, int y, std::string_view bytes) override;
  void EndPage() override {}
  void EndDocument() override;
  bool AbortDocument() override;

  QPrinter& printer() { return *printer_; }

 private:
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  QFont font_;
  int pages_ = 0;
};

// The device file of a port name: LPT1..LPT3 are /dev/lp0../dev/lp2, COM1..COM4 /dev/ttyS0../dev/ttyS3,
// unless the [Ports] section of the settings file maps the name elsewhere. Nothing for other names.
std::optional<std::string> PortDevicePath(const std::string& name, const std::string& settingsPath);

// Opens the device for raw writing, never creating a file; refuses anything but a character device.
// Writes never block: a device that takes nothing now writes 0 bytes.
std::unique_ptr<PortDevice> OpenPortDevice(const std::string& path);

class MainFrame;

// A modeless box over the main window (none: a window of its own) with the text, a bar and its button.
// With `holdsWindow` the main window takes no input while the box is there: it stays modeless so that
// the window still repaints and moves and its close request reaches it, to be held (MainFrame::Hold).
std::unique_ptr<ProgressBox> ShowProgressBox(MainFrame* owner, const std::string& caption, const std::string& text,
                                             bool holdsWindow, ProgressButton button);

}  // namespace tabulon::qt
