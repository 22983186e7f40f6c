// SPDX-License-Identifier: GPL-3.0-or-later
// The search commands' progress box in the real window: it shows after the delay with a rising count,
// and its Cancel leaves the document, the cursor and the history as they were.
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "document/spans.h"
#include "platform/long_work.h"
#include "qt_program.h"
#include "search/engine.h"

namespace tabulon::qt {
namespace {

// What the slowed work saw of the box at its slices; a plain function is all the seam takes.
struct Seen {
  MainFrame* frame = nullptr;
  QElapsedTimer clock;
  qint64 firstShown = -1;  // ms after the command began
  QString caption;
  std::vector<std::string> texts;
};
Seen seen;

void SlowSliceThenCancel() {
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  auto* box = seen.frame->findChild<QDialog*>(QStringLiteral("progressBox"));
  if (!box || !box->isVisible()) return;
  if (seen.firstShown < 0) {
    seen.firstShown = seen.clock.elapsed();
    seen.caption = box->windowTitle();
  }
  const std::string text = box->findChild<QLabel*>()->text().toStdString();
  if (seen.texts.empty() || seen.texts.back() != text) seen.texts.push_back(text);
  if (seen.texts.size() >= 3) box->reject();  // the user's Cancel
}

std::uint64_t CountOf(const std::string& text) {
  return std::stoull(text.substr(text.rfind('\n') + 1));
}

Bytes DocumentBytes(const Document& document) {
  Bytes bytes(document.size);
  ReadBytes(document, 0, bytes);
  return bytes;
}

TEST_F(QtProgram, SearchAndReplaceAllShowTheirBoxAndCancelLeavesTheState) {
  struct Case {
    const char* name;
    SearchMode mode;
    const char* pattern;
    const char* replacement;
    QString caption;
    const char* unit;
  };
  const Case cases[] = {
      {"search", SearchMode::Find, "needle", "", QStringLiteral("Search"), " bytes"},
      {"replace-all", SearchMode::Replace, "ab", "cd", QStringLiteral("Search & Replace"), " hits"},
  };
  Bytes bytes(24u << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = "ab"[i % 2];
  Start(bytes);
  program.view.cursorOffset = 3;
  program.selection = {2, 8};
  const Bytes before = DocumentBytes(program.document);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.search.promptToReplace = false;
    program.search.caseSensitive = true;
    seen = Seen{};
    seen.frame = frame();
    seen.clock.start();
    LongWork::SetSliceHook(&SlowSliceThenCancel);
    BeginSearch(program, c.mode, Bytes(c.pattern, c.pattern + std::strlen(c.pattern)),
                Bytes(c.replacement, c.replacement + std::strlen(c.replacement)));
    LongWork::SetSliceHook(nullptr);
    Settle();

    EXPECT_GE(seen.firstShown, 400) << "the box waits before it shows";
    EXPECT_EQ(seen.caption, c.caption);
    ASSERT_GE(seen.texts.size(), 3u);
    EXPECT_NE(seen.texts.back().find(c.unit), std::string::npos) << seen.texts.back();
    EXPECT_GT(CountOf(seen.texts.back()), CountOf(seen.texts.front()));
    EXPECT_EQ(frame()->findChild<QDialog*>(QStringLiteral("progressBox")), nullptr) << "the box has gone";
    EXPECT_EQ(DocumentBytes(program.document), before);
    EXPECT_FALSE(program.document.modified);
    EXPECT_EQ(program.view.cursorOffset, 3u);
    EXPECT_EQ(program.view.topLine, 0);
    EXPECT_EQ(program.selection.start, 2u);
    EXPECT_EQ(program.selection.end, 8u);
    EXPECT_TRUE(program.history.steps.empty());
  }
}

}  // namespace
}  // namespace tabulon::qt
