// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/engine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "navigation/edit_support.h"
#include "search/finder.h"
#include "state/program.h"

namespace tabulon {
namespace {

bool Folds(const Program& program) {
  return program.search.format == kFormatText && !program.search.caseSensitive;
}

// The document's bytes in one piece of memory for the scans, copied through the read point once per
// state of the document.
const std::uint8_t* WholeBytes(const Document& document) {
  static std::uint64_t stamp = 0;
  static std::vector<std::uint8_t> bytes;
  if (stamp != document.stamp || bytes.size() != document.size + 1) {
    bytes.assign(static_cast<std::size_t>(document.size) + 1, 0);
    ReadBytes(document, 0, {bytes.data(), static_cast<std::size_t>(document.size)});
    stamp = document.stamp;
  }
  return bytes.data();
}

// One scan: the windows from one step past `position` up to the bound. Returns the hit, or -1.
// `position` ends on the last window tested, also when that window lay outside the document and so
// was not compared.
std::int64_t Scan(Program& program, const Finder& finder) {
  SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const std::int64_t size = program.document.size;
  const std::uint8_t* bytes = WholeBytes(program.document);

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

void ShowNotEnoughMemory(Program& program) {
  program.host.Beep(BeepKind::Warning);
  program.host.MessageBox("Not enough memory available!", "Search & Replace",
                          {MessageIcon::Warning, MessageButtons::Ok, true});
}

// A replacement the per-hit run made, kept so that the run can be taken back.
struct Made {
  std::uint32_t at;
  Bytes removed;
};

// Replaces the hit at h. False when the document could not grow: then nothing has changed.
bool Replace(Program& program, std::uint32_t h) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::uint32_t>(p.pattern.size());
  const auto m = static_cast<std::uint32_t>(p.replacement.size());
  // A block that cannot grow leaves the hit as it was.
  if (!ReplaceBytes(program, h, n, p.replacement)) return false;
  program.host.Invalidate(true);
  // A shorter document: the cursor and the selection reach no further than its last byte, a cursor
  // moved back showing its line at the top as a hit does.
  if (m < n) {
    ClampSelection(program);
    ClampCursor(program, ClampView::CursorLine);
  }
  return true;
}

// Takes back the replacements of a run, the last first. The document was as long before each of them,
// and a block never shrinks, so this needs no memory.
void TakeBack(Program& program, const std::vector<Made>& made) {
  const auto m = static_cast<std::uint32_t>(program.pattern.replacement.size());
  for (auto it = made.rbegin(); it != made.rend(); ++it) ReplaceBytes(program, it->at, m, it->removed);
}

// The hits of a forward run without a prompt, found over the document as it stands, with each
// replacement made only in thought: what has been passed is out[0, len) (of which only the last
// replacement, from the last hit on, can still be looked at), followed by the old bytes from `in`.
// False when a window lies wholly inside a replacement and matches: such a run goes on inside its own
// output, which only the per-hit run follows.
bool FindForwardHits(const Program& program, const Finder& finder, ReplaceRun& run, std::int64_t& position) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const auto m = static_cast<std::int64_t>(p.replacement.size());
  const std::uint8_t* old = WholeBytes(program.document);
  const std::int64_t size = program.document.size;
  const std::uint8_t* replacement = p.replacement.data();
  const bool keepRemoved = Folds(program);
  const std::int64_t lastWindow = p.bound - n + 1;
  std::uint8_t window[2 * kSearchPatternLimit];
  std::int64_t len = 0;
  std::int64_t in = 0;
  std::int64_t lastHit = -1;
  std::int64_t c = p.position + 1;
  for (;;) {
    if (c > lastWindow) {
      position = c - 1;
      return true;
    }
    std::int64_t hit = -1;
    const std::uint8_t* hitBytes = nullptr;
    if (c < len) {
      // A window that begins inside the replacement made last.
      if (c + n <= len) {
        if (finder.Matches(replacement + (c - lastHit))) return false;
      } else if (c + n <= len + size - in) {
        const std::int64_t k = len - c;
        std::memcpy(window, replacement + (c - lastHit), static_cast<std::size_t>(k));
        std::memcpy(window + k, old + in, static_cast<std::size_t>(n - k));
        if (finder.Matches(window)) {
          hit = c;
          hitBytes = window;
        }
      }
      if (hit < 0) {
        ++c;
        continue;
      }
    } else {
      const std::int64_t found = finder.Forward(old, in + (c - len), std::min(in + (lastWindow - len), size - n));
      if (found < 0) {
        position = lastWindow;
        return true;
      }
      hit = len + (found - in);
      hitBytes = old + found;
    }
    run.hits.push_back(static_cast<std::uint32_t>(hit));
    if (keepRemoved) run.removed.insert(run.removed.end(), hitBytes, hitBytes + n);
    in += hit + n - len;
    len = hit + m;
    lastHit = hit;
    c = hit + 1;
  }
}

// The same for a backward run: below the last hit the document is still the old one, old[0, below);
// above it stand `built` bytes that begin with the last replacement. False when a window reaches past
// that replacement and matches as far as it goes: only the per-hit run follows where it leads.
bool FindBackwardHits(const Program& program, const Finder& finder, ReplaceRun& run, std::int64_t& position) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const auto m = static_cast<std::int64_t>(p.replacement.size());
  const std::uint8_t* old = WholeBytes(program.document);
  const std::uint8_t* replacement = p.replacement.data();
  const bool keepRemoved = Folds(program);
  const std::int64_t lowest = p.bound;
  std::uint8_t window[2 * kSearchPatternLimit];
  std::int64_t below = program.document.size;
  std::int64_t built = 0;
  std::int64_t start = p.position - 1;
  for (;;) {
    if (start < lowest) {
      position = start + 1;
      return true;
    }
    std::int64_t c = std::min(start, below + built - n);
    std::int64_t hit = -1;
    const std::uint8_t* hitBytes = nullptr;
    // Windows that end inside what has been built.
    for (; c >= lowest && c + n > below; --c) {
      const std::int64_t k = c + n - below;
      const std::int64_t own = below - c;
      std::memcpy(window, old + c, static_cast<std::size_t>(own));
      if (m > 0) std::memcpy(window + own, replacement, static_cast<std::size_t>(std::min(k, m)));
      if (k <= m) {
        if (finder.Matches(window)) {
          hit = c;
          hitBytes = window;
          break;
        }
      } else if (finder.MatchesStart(window, static_cast<std::uint32_t>(own + m))) {
        return false;
      }
    }
    if (hit < 0) {
      hit = c < lowest ? -1 : finder.Backward(old, c, std::max<std::int64_t>(lowest, 0));
      if (hit < 0) {
        position = lowest;
        return true;
      }
      hitBytes = old + hit;
    }
    run.hits.push_back(static_cast<std::uint32_t>(hit));
    if (keepRemoved) run.removed.insert(run.removed.end(), hitBytes, hitBytes + n);
    built += m - n + (below - hit);
    below = hit;
    start = hit - 1;
  }
}

// A run without a prompt shows nothing between two hits, so it is made as one change: every hit found
// first, then the document rebuilt once, the cursor put once where the per-hit run would leave it and
// the window drawn once. False when the run is left to the per-hit loop.
bool ReplaceAllAtOnce(Program& program) {
  SearchPattern& p = program.pattern;
  Host& host = program.host;
  const auto n = static_cast<std::uint32_t>(p.pattern.size());
  const auto m = static_cast<std::uint32_t>(p.replacement.size());
  const Finder finder(p.pattern.data(), n, Folds(program));
  ReplaceRun run;
  run.backward = p.step < 0;
  std::int64_t position = p.position;
  bool found = true;
  bool memoryShort = false;
  host.SetWaitCursor(true);
  try {
    run.pattern = p.pattern;
    run.replacement = p.replacement;
    if (WholeBytes(program.document) != nullptr)
      found = run.backward ? FindBackwardHits(program, finder, run, position)
                           : FindForwardHits(program, finder, run, position);
  } catch (const std::bad_alloc&) {
    memoryShort = true;
  }
  if (!found) {
    host.SetWaitCursor(false);
    return false;
  }
  if (!memoryShort && run.hits.empty()) {
    host.SetWaitCursor(false);
    p.position = position;
    ShowNotFound(program);
    return true;
  }
  if (memoryShort || !ReplaceHits(program, run)) {
    host.SetWaitCursor(false);
    // Nothing has changed; the run stops on its first hit, and Search Next tries it again.
    if (!run.hits.empty()) Reposition(program, Move::To, run.hits.front());
    ShowNotEnoughMemory(program);
    return true;
  }
  host.SetWaitCursor(false);
  p.position = position;
  Reposition(program, Move::To, run.hits.back());
  if (m < n) ClampSelection(program);  // the move has put the cursor on a byte
  host.Invalidate(true);
  return true;
}

}  // namespace

void BeginSearch(Program& program, SearchMode mode, Bytes pattern, Bytes replacement) {
  SearchPattern& p = program.pattern;
  p = SearchPattern{};
  p.mode = mode;
  if (pattern.size() > kSearchPatternLimit) pattern.resize(kSearchPatternLimit);
  if (replacement.size() > kSearchPatternLimit) replacement.resize(kSearchPatternLimit);
  p.pattern = std::move(pattern);
  p.replacement = std::move(replacement);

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
    p.position = s - static_cast<std::int64_t>(p.pattern.size()) + 2;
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
  if (p.pattern.empty()) {
    // An empty pattern would match everywhere without moving on.
    ShowNotFound(program);
    return;
  }

  // Every replacement of one run, made at once or hit by hit, is one step of the undo history.
  StepScope step(program);
  const bool replaceMode = p.mode == SearchMode::Replace;
  if (replaceMode && !program.search.promptToReplace && ReplaceAllAtOnce(program)) return;

  const Finder finder(p.pattern.data(), static_cast<std::uint32_t>(p.pattern.size()), Folds(program));
  const std::int64_t startPosition = p.position;
  const bool wasModified = program.document.modified;
  std::vector<Made> made;
  std::uint32_t firstHit = 0;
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
    Reposition(program, Move::To, h);
    if (!replaceMode) return;

    if (hits++ == 0) firstHit = h;
    bool cancelled = false;
    if (program.search.promptToReplace) {
      const int answer =
          host.MessageBox("Replace?", "Search & Replace", {MessageIcon::Question, MessageButtons::YesNoCancel, true});
      replace = answer == kAnswerYes;
      cancelled = answer != kAnswerYes && answer != kAnswerNo;
    }
    if (replace) {
      const std::uint8_t* at = WholeBytes(program.document) + h;
      made.push_back({h, Bytes(at, at + p.pattern.size())});
      if (!Replace(program, h)) {
        // A run that cannot be finished is taken back whole.
        made.pop_back();
        TakeBack(program, made);
        ForgetOpenStep(program);
        program.document.modified = wasModified;
        p.position = startPosition;
        Reposition(program, Move::To, firstHit);
        ShowNotEnoughMemory(program);
        return;
      }
    }
    if (cancelled) return;
  }
}

}  // namespace tabulon
