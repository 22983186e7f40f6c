// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/spans.h"

#include <cstring>

namespace tabulon {

std::span<const std::uint8_t> SpanAt(const Document& document, std::uint64_t offset, std::uint64_t length) {
  if (offset >= document.size || !document.bytes()) return {};
  const std::uint64_t available = document.size - offset;
  return {document.bytes() + offset, static_cast<std::size_t>(std::min(length, available))};
}

std::size_t ReadBytes(const Document& document, Offset at, std::span<std::uint8_t> out) {
  if (at >= document.size || out.empty()) return 0;
  const std::size_t count = static_cast<std::size_t>(std::min<Offset>(out.size(), document.size - at));
  std::memcpy(out.data(), document.bytes() + at, count);
  return count;
}

std::uint8_t ByteAt(const Document& document, Offset at) {
  TABULON_ASSERT(at < document.size, "the offset must lie within the document");
  return document.bytes()[at];
}

}  // namespace tabulon
