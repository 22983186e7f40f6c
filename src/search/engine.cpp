// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/engine.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "document/document.h"
#include "document/history.h"
#include "document/spans.h"
#include "navigation/cursor.h"
#include "navigation/edit_support.h"
#include "platform/long_work.h"
#include "search/finder.h"
#include "search/scanner.h"
#include "state/program.h"
#include "view/inspector.h"

namespace tabulon {
namespace {

bool Folds(const Program& program) {
  return program.search.format == kFormatText && !program.search.caseSensitive;
}

std::int64_t Signed(Offset offset) {
  return static_cast<std::int64_t>(offset);
}

// One scan: the windows from one step past `position` up to the bound. Returns the hit, or -1.
// `position` ends on the last window tested, also when that window lay outside the document and so
// was not compared; a scan the user cancelled leaves it where it was.
std::int64_t Scan(Program& program, SpanScanner& scanner) {
  SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const std::int64_t size = Signed(program.document.size);

  if (p.step > 0) {
    const std::int64_t first = p.position + 1;
    const std::int64_t last = p.bound - n + 1;  // the last window that still ends within the bound
    if (first > last) return -1;
    // Only windows wholly inside the document are compared.
    const std::int64_t low = std::max<std::int64_t>(first, 0);
    const std::int64_t high = std::min(last, size - n);
    if (low <= high) {
      const std::optional<Offset> hit = scanner.Forward(static_cast<Offset>(low), static_cast<Offset>(high));
      if (scanner.cancelled()) return -1;
      if (hit) return p.position = Signed(*hit);
    }
    p.position = last;
    return -1;
  }

  const std::int64_t first = p.position - 1;
  const std::int64_t last = p.bound;  // the first offset a window may cover
  if (first < last) return -1;
  const std::int64_t high = std::min(first, size - n);
  const std::int64_t low = std::max<std::int64_t>(last, 0);
  if (high >= low) {
    const std::optional<Offset> hit = scanner.Backward(static_cast<Offset>(high), static_cast<Offset>(low));
    if (scanner.cancelled()) return -1;
    if (hit) return p.position = Signed(*hit);
  }
  p.position = last;
  return -1;
}

// The windows a scan from `position` to the bound may test within the document: what its progress
// counts up to.
std::uint64_t ScanLength(const Program& program) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const std::int64_t size = Signed(program.document.size);
  const std::int64_t low = p.step > 0 ? std::max<std::int64_t>(p.position + 1, 0) : std::max<std::int64_t>(p.bound, 0);
  const std::int64_t high = p.step > 0 ? std::min(p.bound - n + 1, size - n) : std::min(p.position - 1, size - n);
  return high >= low ? static_cast<std::uint64_t>(high - low + 1) : 0;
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
  Offset at;
  Bytes removed;
};

// Replaces the hit at h. False when the document could not grow: then nothing has changed.
bool Replace(Program& program, Offset h) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<Offset>(p.pattern.size());
  const auto m = static_cast<Offset>(p.replacement.size());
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

// Takes back the replacements of a run, the last first: each puts back the few bytes it removed.
void TakeBack(Program& program, const std::vector<Made>& made) {
  const auto m = static_cast<Offset>(program.pattern.replacement.size());
  for (auto it = made.rbegin(); it != made.rend(); ++it) ReplaceBytes(program, it->at, m, it->removed);
}

// The cursor, the window and the selection as a command found them, put back when it is cancelled.
struct ViewBefore {
  explicit ViewBefore(const Program& program) : view(program.view), selection(program.selection) {}
  void Restore(Program& program) const {
    program.selection = selection;
    program.view.cursorOffset = view.cursorOffset;
    program.view.cursorColumn = view.cursorColumn;
    program.view.cursorRow = view.cursorRow;
    program.view.topLine = view.topLine;
    SetThumb(program);
    RefreshInspector(program);
    RepaintWindow(program);
  }
  ViewState view;
  Selection selection;
};

// How the hits of a run without a prompt were gathered: all of them, or the run must be made hit by
// hit, or the user cancelled.
enum class Gathered { All, PerHit, Cancelled };

// The hits of a forward run without a prompt, found over the document as it stands, with each
// replacement made only in thought: what has been passed is out[0, len) (of which only the last
// replacement, from the last hit on, can still be looked at), followed by the old bytes from `in`.
// PerHit when a window lies wholly inside a replacement and matches: such a run goes on inside its own
// output, which only the per-hit run follows.
Gathered FindForwardHits(const Program& program, const Finder& finder, SpanScanner& scanner, ReplaceRun& run,
                         std::int64_t& position) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const auto m = static_cast<std::int64_t>(p.replacement.size());
  const std::int64_t size = Signed(program.document.size);
  const std::uint8_t* replacement = p.replacement.data();
  const std::int64_t lastWindow = p.bound - n + 1;
  std::uint8_t window[2 * kSearchPatternLimit];
  // Which windows that begin j bytes into a replacement can match at all: one wholly inside it that
  // matches, or one whose first bytes there match the pattern's first. The same for every hit, so the
  // many windows that cannot are passed over without reading the bytes after the replacement.
  std::vector<bool> mayMatch(static_cast<std::size_t>(std::max<std::int64_t>(m, 1)));
  for (std::int64_t j = 1; j < m; ++j)
    mayMatch[static_cast<std::size_t>(j)] =
        j + n <= m ? finder.Matches(replacement + j)
                   : finder.MatchesStart(replacement + j, static_cast<std::uint32_t>(m - j));
  std::int64_t len = 0;
  std::int64_t in = 0;
  std::int64_t lastHit = -1;
  std::int64_t c = p.position + 1;
  for (;;) {
    if (c > lastWindow) {
      position = c - 1;
      return Gathered::All;
    }
    std::int64_t hit = -1;
    if (c < len) {
      // A window that begins inside the replacement made last.
      if (!mayMatch[static_cast<std::size_t>(c - lastHit)]) {
        ++c;
        continue;
      }
      if (c + n <= len) {
        if (finder.Matches(replacement + (c - lastHit))) return Gathered::PerHit;
      } else if (c + n <= len + size - in) {
        const std::int64_t k = len - c;
        std::memcpy(window, replacement + (c - lastHit), static_cast<std::size_t>(k));
        scanner.Read(static_cast<Offset>(in), std::span<std::uint8_t>(window + k, static_cast<std::size_t>(n - k)));
        if (finder.Matches(window)) hit = c;
      }
      if (hit < 0) {
        ++c;
        continue;
      }
    } else {
      const std::int64_t from = in + (c - len);
      const std::int64_t to = std::min(in + (lastWindow - len), size - n);
      const std::optional<Offset> found =
          from <= to ? scanner.Forward(static_cast<Offset>(from), static_cast<Offset>(to)) : std::nullopt;
      if (scanner.cancelled()) return Gathered::Cancelled;
      if (!found) {
        position = lastWindow;
        return Gathered::All;
      }
      const Offset at = found.value_or(0);
      hit = len + (Signed(at) - in);
    }
    run.hits.push_back(static_cast<Offset>(hit));
    in += hit + n - len;
    len = hit + m;
    lastHit = hit;
    c = hit + 1;
  }
}

// The same for a backward run: below the last hit the document is still the old one, old[0, below);
// above it stand `built` bytes that begin with the last replacement. PerHit when a window reaches past
// that replacement and matches as far as it goes: only the per-hit run follows where it leads.
Gathered FindBackwardHits(const Program& program, const Finder& finder, SpanScanner& scanner, ReplaceRun& run,
                          std::int64_t& position) {
  const SearchPattern& p = program.pattern;
  const auto n = static_cast<std::int64_t>(p.pattern.size());
  const auto m = static_cast<std::int64_t>(p.replacement.size());
  const std::uint8_t* replacement = p.replacement.data();
  const std::int64_t lowest = p.bound;
  std::uint8_t window[2 * kSearchPatternLimit];
  std::int64_t below = Signed(program.document.size);
  std::int64_t built = 0;
  std::int64_t start = p.position - 1;
  for (;;) {
    if (start < lowest) {
      position = start + 1;
      return Gathered::All;
    }
    std::int64_t c = std::min(start, below + built - n);
    std::int64_t hit = -1;
    // Windows that end inside what has been built.
    for (; c >= lowest && c + n > below; --c) {
      const std::int64_t k = c + n - below;
      const std::int64_t own = below - c;
      scanner.Read(static_cast<Offset>(c), std::span<std::uint8_t>(window, static_cast<std::size_t>(own)));
      if (m > 0) std::memcpy(window + own, replacement, static_cast<std::size_t>(std::min(k, m)));
      if (k <= m) {
        if (finder.Matches(window)) {
          hit = c;
          break;
        }
      } else if (finder.MatchesStart(window, static_cast<std::uint32_t>(own + m))) {
        return Gathered::PerHit;
      }
    }
    if (hit < 0) {
      const std::optional<Offset> found =
          c < lowest ? std::nullopt
                     : scanner.Backward(static_cast<Offset>(c), static_cast<Offset>(std::max<std::int64_t>(lowest, 0)));
      if (scanner.cancelled()) return Gathered::Cancelled;
      if (!found) {
        position = lowest;
        return Gathered::All;
      }
      const Offset at = found.value_or(0);
      hit = Signed(at);
    }
    run.hits.push_back(static_cast<Offset>(hit));
    built += m - n + (below - hit);
    below = hit;
    start = hit - 1;
  }
}

// A run without a prompt shows nothing between two hits, so it is made as one change: every hit found
// first, then the document rebuilt once, the cursor put once where the per-hit run would leave it and
// the window drawn once. False when the run is left to the per-hit loop. Cancelled while its hits are
// gathered or its change is built, it has changed nothing and says nothing.
bool ReplaceAllAtOnce(Program& program, LongWork& work) {
  SearchPattern& p = program.pattern;
  Host& host = program.host;
  const auto n = static_cast<std::uint32_t>(p.pattern.size());
  const auto m = static_cast<std::uint32_t>(p.replacement.size());
  const Finder finder(p.pattern.data(), n, Folds(program));
  ReplaceRun run;
  run.backward = p.step < 0;
  std::int64_t position = p.position;
  Gathered gathered = Gathered::All;
  bool memoryShort = false;
  host.SetWaitCursor(true);
  try {
    run.pattern = p.pattern;
    run.replacement = p.replacement;
    SpanScanner scanner(program.document, finder, [&](std::uint64_t) { return work.Advance(run.hits.size()); });
    gathered = run.backward ? FindBackwardHits(program, finder, scanner, run, position)
                            : FindForwardHits(program, finder, scanner, run, position);
  } catch (const std::bad_alloc&) {
    memoryShort = true;
  }
  if (gathered != Gathered::All) {
    host.SetWaitCursor(false);
    return gathered == Gathered::Cancelled;
  }
  if (!memoryShort && run.hits.empty()) {
    host.SetWaitCursor(false);
    p.position = position;
    ShowNotFound(program);
    return true;
  }
  // The box goes on counting, now the hits made of all those found.
  if (!memoryShort) work.SetTotal(run.hits.size());
  if (memoryShort || !ReplaceHits(program, run, work.Hook())) {
    host.SetWaitCursor(false);
    // Cancelled while the change was built: nothing has changed, and nothing is said.
    if (work.cancelled()) return true;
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
  const std::int64_t size = Signed(program.document.size);
  const std::int64_t cursor = Signed(program.view.cursorOffset);
  const std::int64_t start = Signed(program.selection.start);
  const std::int64_t end = Signed(program.selection.end);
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
  const bool prompting = replaceMode && program.search.promptToReplace;
  // A run without a prompt is one piece of work that counts its hits; a search, and each scan between
  // two prompts (the user's wait at a prompt is not work), count the bytes they have searched.
  std::optional<LongWork> work;
  if (replaceMode && !prompting) {
    work.emplace(host, "Search & Replace", "Replacing", 0, "hits");
    if (ReplaceAllAtOnce(program, *work)) return;
  }

  const Finder finder(p.pattern.data(), static_cast<std::uint32_t>(p.pattern.size()), Folds(program));
  const std::int64_t startPosition = p.position;
  const bool wasModified = program.document.modified;
  const ViewBefore viewBefore(program);
  std::vector<Made> made;
  Offset firstHit = 0;
  std::uint64_t hits = 0;
  bool replace = true;
  bool firstScan = true;
  // A run without a prompt is taken back whole when cancelled: it is one step, so nothing half-done stays.
  auto takeBackAll = [&] {
    TakeBack(program, made);
    ForgetOpenStep(program);
    program.document.modified = wasModified;
    p.position = startPosition;
  };
  for (;;) {
    if (!work || prompting)
      work.emplace(host, replaceMode ? "Search & Replace" : "Search", "Searching", ScanLength(program));
    const std::int64_t scanFrom = p.position;
    SpanScanner scanner(program.document, finder,
                        [&](std::uint64_t tested) { return work->Advance(prompting || !replaceMode ? tested : hits); });
    if (firstScan) host.SetWaitCursor(true);
    const std::int64_t hit = Scan(program, scanner);
    if (firstScan) host.SetWaitCursor(false);
    firstScan = false;
    if (prompting) work.reset();  // its box goes before the prompt shows

    if (scanner.cancelled()) {
      if (replaceMode && !prompting) {
        takeBackAll();
        viewBefore.Restore(program);
      } else {
        // A search stays where it stood; a run with prompts stops as at the prompt's Cancel, keeping
        // what the user agreed to, and Search Next scans this stretch again.
        p.position = scanFrom;
      }
      return;
    }
    if (hit < 0) {
      if (hits == 0) ShowNotFound(program);
      return;
    }
    const auto h = static_cast<Offset>(hit);
    Reposition(program, Move::To, h);
    if (!replaceMode) return;

    if (hits++ == 0) firstHit = h;
    bool cancelled = false;
    if (prompting) {
      const int answer =
          host.MessageBox("Replace?", "Search & Replace", {MessageIcon::Question, MessageButtons::YesNoCancel, true});
      replace = answer == kAnswerYes;
      cancelled = answer != kAnswerYes && answer != kAnswerNo;
    }
    if (replace) {
      Made record{h, Bytes(p.pattern.size())};
      ReadBytes(program.document, h, record.removed);
      made.push_back(std::move(record));
      if (!Replace(program, h)) {
        // A run that cannot be finished is taken back whole.
        made.pop_back();
        takeBackAll();
        Reposition(program, Move::To, firstHit);
        ShowNotEnoughMemory(program);
        return;
      }
    }
    if (cancelled) return;
    if (!prompting && !work->Advance(hits)) {
      takeBackAll();
      viewBefore.Restore(program);
      return;
    }
  }
}

}  // namespace tabulon
