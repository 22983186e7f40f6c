// What the output commands remember between uses.
#pragma once

#include <cstdint>
#include <string>

namespace tabulon {

// The memory of one command's save dialog: whether it was used, and the path it ended with.
struct SaveDialogMemory {
  bool used = false;
  std::string lastPath;
};

struct ExportOptions {
  std::int32_t skip = 0;
  int skipChoice = 109;  // 108 the radix button, 109 Decimal
  int format = 112;      // 112..119
  int delimiter = 121;   // 121 Space, 122 Comma, 123 Tab
  bool exportIndex = false;
  bool addOffsetToIndex = false;
  int valueUnit = 1;
};

struct PortOptions {
  std::string portName;       // at most 39 characters
  bool transferring = false;  // a transfer is running: the accelerator keys do nothing meanwhile
};

}  // namespace tabulon
