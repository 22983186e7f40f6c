#include "search/engine.h"

#include <algorithm>
#include <cstring>

#include "document/document.h"
#include "navigation/cursor.h"
#include "search/finder.h"
#include "shell/program.h"

namespace tabulon {
namespace {

constexpr std::size_t kStoreSize = sizeof(SearchPattern{}.pattern);

// One scan: the windows from one step past `position` up to the bound. Returns the hit, or -1.
// `position` ends on the last window tested, also when that window lay outside the document and so
// was not compared.
std::int64_t Scan(Program& program, const Finder& finder) {
  SearchPattern& p = program.pattern;
  const std::int64_t n = p.patternLength;
  const std::int64_t size = program.document.size;
  const std::uint8_t* bytes = program.document.bytes();

  if (p.step > 0) {
    const std::int64_t first = p.position + 1;
    const std::int64_t last = p.bound - n + 1;  // the last window that still ends within the bound
    if (first > last) return -1;
    // Only windows wholly inside the document are compared.
    if (bytes != nullptr) {
      const std::int64_t hit = finder.Forward(bytes, std::max<std::int64_t>(first, 0), std::min(last, size - n));
      if (hit >= 0) return p.position = hit;
    }
    p.position = last;
    return -1;
  }

  const std::int64_t first = p.position - 1;
  const std::int64_t last = p.bound;  // the first offset a window may cover
  if (first < last) return -1;
  if (bytes != nullptr) {
    const std::int64_t hit = finder.Backward(bytes, std::min(first, size - n), std::max<std::int64_t>(last, 0));
    if (hit >= 0) return p.position = hit;
  }
  p.position = last;
  return -1;
}

void ShowNotFound(Program& program) {
  program.host.MessageBox("Not Found!", "Search", {MessageIcon::Warning, MessageButtons::Ok, true});
}

// Replaces the hit at h. False when the document could not grow: then nothing has changed.
bool Replace(Program& program, std::uint32_t h) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::uint32_t>(p.patternLength);
  const auto m = static_cast<std::uint32_t>(p.replacementLength);
  // A block that cannot grow leaves the hit as it was.
  if (!ReplaceBytes(program, h, n, {p.replacement, m})) return false;
  program.document.modified = true;
  program.host.Invalidate(true);

  if (m < n) {
    const std::uint32_t size = program.document.size;
    const std::uint32_t lastByte = size == 0 ? 0 : size - 1;
    Selection& s = program.selection;
    if (s.start > lastByte) s.start = lastByte;
    if (s.end > lastByte) s.end = lastByte;
    if (program.view.cursorOffset > lastByte) Reposition(program, kMoveTo, lastByte);
  }
  return true;
}

}  // namespace

void BeginSearch(Program& program, const Bytes& pattern, const Bytes& replacement) {
  SearchPattern& p = program.pattern;
  const bool replaceMode = p.replaceMode;  // set by the command that confirmed its dialog
  p = SearchPattern{};
  p.replaceMode = replaceMode;
  const std::size_t n = std::min(pattern.size(), kStoreSize);
  const std::size_t m = std::min(replacement.size(), kStoreSize);
  std::copy_n(pattern.begin(), n, p.pattern);
  std::copy_n(replacement.begin(), m, p.replacement);
  p.patternLength = static_cast<std::int32_t>(n);
  p.replacementLength = static_cast<std::int32_t>(m);

  const SearchOptions& o = program.search;
  const std::int64_t size = program.document.size;
  const std::int64_t cursor = program.view.cursorOffset;
  const std::int64_t start = program.selection.start;
  const std::int64_t end = program.selection.end;
  const bool selected = o.scope == kScopeSelected;
  const bool fromCursor = o.origin == kFromCursor;
  std::int64_t s = 0;
  if (o.direction == kBackward) {
    p.step = -1;
    p.bound = selected ? start : 0;
    if (fromCursor)
      s = selected ? std::min(cursor, end) : cursor;
    else
      s = selected ? end : size - 1;
    p.position = s - p.patternLength + 2;
  } else {
    p.step = 1;
    p.bound = selected ? end : size - 1;
    if (fromCursor)
      s = selected ? std::max(cursor, start) : cursor;
    else
      s = selected ? start : 0;
    p.position = s - 1;
  }
  SearchNext(program);
}

void SearchNext(Program& program) {
  SearchPattern& p = program.pattern;
  if (p.step == 0) return;  // no search has been set up
  Host& host = program.host;
  if (p.patternLength == 0) {
    // An empty pattern would match everywhere without moving on.
    ShowNotFound(program);
    return;
  }

  const Finder finder(p.pattern, static_cast<std::uint32_t>(p.patternLength),
                      program.search.format == kFormatText && !program.search.caseSensitive);
  int hits = 0;
  bool replace = true;
  bool firstScan = true;
  for (;;) {
    if (firstScan) host.SetWaitCursor(true);
    const std::int64_t hit = Scan(program, finder);
    if (firstScan) host.SetWaitCursor(false);
    firstScan = false;

    if (hit < 0) {
      if (hits == 0) ShowNotFound(program);
      return;
    }
    const auto h = static_cast<std::uint32_t>(hit);
    Reposition(program, kMoveTo, h);
    if (!p.replaceMode) return;

    ++hits;
    bool cancelled = false;
    if (program.search.promptToReplace) {
      const int answer =
          host.MessageBox("Replace?", "Search & Replace", {MessageIcon::Question, MessageButtons::YesNoCancel, true});
      replace = answer == kAnswerYes;
      cancelled = answer != kAnswerYes && answer != kAnswerNo;
    }
    if (replace && !Replace(program, h)) {
      host.Beep(BeepKind::Warning);
      host.MessageBox("Not enough memory available!", "Search & Replace",
                      {MessageIcon::Warning, MessageButtons::Ok, true});
      return;
    }
    if (cancelled) return;
  }
}

}  // namespace tabulon
