// SPDX-License-Identifier: GPL-3.0-or-later
// Any existing text file merged side by side with exported values: each value comes out on its own
// line, in order, behind an aligned column of the old lines, and no character of the old file is lost
// or invented.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/files.h"
#include "fuzz_support.h"
#include "output/ascii_export.h"
#include "shell/load_file.h"
#include "text/format.h"
#include "values/value_format.h"

using namespace tabulon;
namespace th = tabulon::testing;

namespace {

// The text without its blanks and line ends: what must survive the merge whatever the layout.
std::string Characters(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (s[i] != '\n' && s[i] != ' ') out += s[i];
  }
  return out;
}

void One(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  th::TestHost host;
  Program p(host);
  const Bytes bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 64));
  th::WriteFileBytes(host.Path("values.bin"), bytes);
  ASSERT_TRUE(LoadDocument(p, host.Path("values.bin")));
  ExportOptions& o = p.exportOptions;
  o.format = static_cast<PatternFormat>(in.ConsumeIntegralInRange(0, kValueFormatCount - 1));
  o.delimiter = in.PickValueInArray({Delimiter::Space, Delimiter::Comma, Delimiter::Tab});
  o.exportIndex = in.ConsumeBool();
  o.addOffsetToIndex = in.ConsumeBool();
  o.valueUnit = in.PickValueInArray({1, 2, 4, 8});
  o.skip = in.ConsumeIntegralInRange(0, 3);
  p.settings.bytesSwapped = in.ConsumeBool() ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
  p.asciiExport.offset = in.ConsumeIntegralInRange<std::uint32_t>(0, static_cast<std::uint32_t>(bytes.size()));
  p.asciiExport.count = in.ConsumeIntegralInRange<std::uint32_t>(0, 40);
  const std::string old = in.ConsumeRemainingBytesAsString();
  const std::string path = host.Path("merge.txt");
  th::WriteFileText(path, old);

  WriteExport(p, path, kExportSideBySide);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
  const std::string merged = th::ReadFileText(path);

  // The tail each value line must end with.
  const char delimiter = o.delimiter == Delimiter::Comma ? ',' : o.delimiter == Delimiter::Tab ? '\t' : ' ';
  std::vector<std::string> tails;
  std::uint32_t pos = p.asciiExport.offset;
  for (std::uint32_t k = 0; k < p.asciiExport.count && pos < bytes.size(); ++k) {
    std::string value;
    AppendExportValueText(p, pos, o.format, value);
    value.resize(std::max<std::size_t>(value.size(), 15), ' ');
    std::string index;
    if (o.exportIndex) index = text::Format("%7lu%c", {o.addOffsetToIndex ? pos : k, std::int32_t{delimiter}});
    tails.push_back(std::string(1, delimiter) + " " + index + " " + value + "\r\n");
    pos += static_cast<std::uint32_t>(o.valueUnit + o.skip);
  }

  std::string rest;  // the old characters as the merged file holds them
  std::size_t at = 0, width = std::string::npos;
  for (std::size_t k = 0; k < tails.size(); ++k) {
    const std::size_t end = merged.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "value line " << k << " is missing";
    const std::string line = merged.substr(at, end + 2 - at);
    ASSERT_GE(line.size(), tails[k].size());
    ASSERT_EQ(line.substr(line.size() - tails[k].size()), tails[k]) << "value line " << k;
    const std::string column = line.substr(0, line.size() - tails[k].size());
    if (width == std::string::npos) width = column.size();
    EXPECT_EQ(column.size(), width) << "the old lines' column is not aligned at line " << k;
    rest += column;
    at = end + 2;
  }
  rest += merged.substr(at);
  EXPECT_EQ(Characters(rest), Characters(old));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Failures failures;
  One(data, size);
  return 0;
}
