// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_host.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/key_router.h"

namespace tabulon::testing {

// ------------------------------------------------------------------------------------------------
// Drawing

class TestDrawingContext : public DrawingContext {
 public:
  explicit TestDrawingContext(TestHost& host) : host_(host), font_(host.selectedFont) {}
  void SelectFont(FontKind font) override {
    // The choice is kept in the host as well, so that the next drawing context starts with the
    // font this one left selected.
    font_ = font;
    host_.selectedFont = font;
  }
  TextMetrics Metrics() const override { return host_.FontMetrics(font_); }
  void Text(int x, int y, std::string_view bytes, Color text, Color background) override {
    host_.DrawText(font_, x, y, std::string(bytes), text, background);
  }
  void Line(int x1, int y1, int x2, int y2) override { host_.log.lines.push_back({x1, y1, x2, y2}); }
  void BlockCopy(const Rect& source, Point destination) override { host_.Copy(font_, source, destination); }

 private:
  TestHost& host_;
  FontKind font_;
};

// Column 0 starts one character width from the left and row 0 a third of a line height from the
// top. With a width of 8 and a line height of 15, the point (24, 35) is column 24 / 8 - 1 = 2 and
// row (35 - 5) / 15 = 2.
std::pair<int, int> TestHost::CellOf(FontKind font, int x, int y) const {
  TextMetrics m = FontMetrics(font);
  int cw = m.averageCharWidth;
  int lh = m.height + m.externalLeading;
  return {x / cw - 1, (y - lh / 3) / lh};
}

// Each call is logged as it came, and its bytes are also written into the cell map, one cell a
// byte, over whatever stood there. Text off the grid fails the test but is still stored, in the
// cell that the division gives.
void TestHost::DrawText(FontKind font, int x, int y, const std::string& bytes, Color text, Color background) {
  log.texts.push_back({x, y, bytes, text, background});
  TextMetrics m = FontMetrics(font);
  int cw = m.averageCharWidth;
  int lh = m.height + m.externalLeading;
  EXPECT_EQ(x % cw, 0) << "text drawn off the character grid at x=" << x;
  EXPECT_EQ((y - lh / 3) % lh, 0) << "text drawn off the character grid at y=" << y;
  auto [column, row] = CellOf(font, x, y);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    cells_[{column + static_cast<int>(i), row}] = Cell{static_cast<std::uint8_t>(bytes[i]), font, text, background};
}

void TestHost::Copy(FontKind font, const Rect& source, Point destination) {
  log.copies.push_back({source, destination});
  TextMetrics m = FontMetrics(font);
  int cw = m.averageCharWidth;
  int lh = m.height + m.externalLeading;
  auto [c0, r0] = CellOf(font, source.x, source.y);
  auto [d0, e0] = CellOf(font, destination.x, destination.y);
  int columns = source.width / cw;
  int rows = source.height / lh;
  // Source and destination may overlap, as when rows 1 to 9 move up to rows 0 to 8, so the cells
  // are gathered in a map of their own before the first one is changed.
  std::map<std::pair<int, int>, Cell> moved;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      auto it = cells_.find({c0 + c, r0 + r});
      if (it != cells_.end()) moved[{d0 + c, e0 + r}] = it->second;
    }
  // The whole destination is emptied first: where the source had no cell, the destination must end
  // with none, and not keep its old one.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) cells_.erase({d0 + c, e0 + r});
  for (auto& [k, v] : moved) cells_[k] = v;
}

// A cell nothing was drawn in comes back as a default Cell; HasCell tells the two apart.
Cell TestHost::CellAt(int column, int row) const {
  auto it = cells_.find({column, row});
  return it == cells_.end() ? Cell{} : it->second;
}

bool TestHost::HasCell(int column, int row) const {
  return cells_.count({column, row}) != 0;
}

std::string TestHost::RowText(int row, int column, int count) const {
  std::string s;
  for (int c = column; c < column + count; ++c) s += static_cast<char>(CellAt(c, row).byte);
  return s;
}

std::unique_ptr<DrawingContext> TestHost::GetDrawingContext() {
  return std::make_unique<TestDrawingContext>(*this);
}

TextMetrics TestHost::FontMetrics(FontKind font) const {
  return font == FontKind::Oem ? kOemMetrics : kAnsiMetrics;
}

// Requests add up to a single paint, made by the next Pump. Once one of them asks for an erase,
// later ones without it do not take it back.
void TestHost::Invalidate(bool erase) {
  ++log.invalidations;
  if (erase) ++log.erases;
  pendingPaint = true;
  pendingErase = pendingErase || erase;
}

void TestHost::Paint() {
  if (!procedure_) return;
  // Without an erase the old cells stay, so a test can see remains that the paint did not cover.
  if (pendingErase) cells_.clear();
  // Cleared before OnPaint runs, so that an Invalidate made while painting stays pending for a
  // later Pump.
  pendingPaint = pendingErase = false;
  ++log.paints;
  TestDrawingContext dc(*this);
  procedure_->OnPaint(dc);
}

// ------------------------------------------------------------------------------------------------
// Window and messages

TestHost::TestHost() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tabulon-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
  // terminating zero. If it fails, `directory` is not set from the buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data())) directory = buffer.data();
}

TestHost::~TestHost() {
  if (!directory.empty()) {
    std::error_code ignored;
    // The overload with an error code does not throw for a file system error, which matters in a
    // destructor.
    std::filesystem::remove_all(directory, ignored);
  }
  // What a test queued and the program never asked for is a failure too: the expected question or
  // dialog did not come.
  EXPECT_TRUE(answers.empty()) << answers.size() << " message box answers were not used";
  EXPECT_TRUE(dialogScripts_.empty()) << "a scripted dialog was never opened: " << dialogScripts_.front().first;
}

void TestHost::CreateMainWindow(WindowProcedure& procedure, const std::string& t, Rect frame) {
  // The procedure, the rectangle and the client size are all in place before OnCreate, which may
  // already ask the host for them.
  procedure_ = &procedure;
  windowAlive = true;
  windowRect = frame;
  client_ = {frame.width - kFrameWidth, frame.height - kFrameHeight};
  SetTitle(t);
  procedure.OnCreate();
  // Showing the window sends the first size message.
  procedure.OnSize(kSizeRestored);
}

void TestHost::SetTitle(const std::string& t) {
  title = t;
  titleHistory.push_back(t);
}

Size TestHost::ClientSize() const {
  return client_;
}

void TestHost::MoveWindow(Rect frame) {
  windowRect = frame;
  Size client{frame.width - kFrameWidth, frame.height - kFrameHeight};
  // The new client size is stored before OnSize is called, so that a handler asking ClientSize
  // gets the new one. A move that keeps the size sends no size message but still repaints
  // everything.
  bool changed = !(client == client_);
  client_ = client;
  if (changed && procedure_) procedure_->OnSize(kSizeRestored);
  Invalidate(true);
}

void TestHost::Resize(Size client, int sizeType) {
  // A minimized window keeps its last client size and rectangle; the procedure learns of the
  // change only from the size type. Unlike MoveWindow, this sends the message even when the size
  // is the same.
  if (sizeType != kSizeMinimized) {
    client_ = client;
    windowRect.width = client.width + kFrameWidth;
    windowRect.height = client.height + kFrameHeight;
  }
  if (procedure_) procedure_->OnSize(sizeType);
  Invalidate(true);
}

void TestHost::PostSizeMessage(int sizeType) {
  ++postedSizes;
  posted_.push_back({Posted::SizeMessage, sizeType});
}
void TestHost::PostClose() {
  posted_.push_back({Posted::Close, 0});
}
void TestHost::PostQuit(int exitCode) {
  posted_.push_back({Posted::Quit, exitCode});
}

// Records of closed boxes stay in the list for the test to read, so `open` has to be checked along
// with `holdsWindow`.
bool TestHost::WindowHeld() const {
  return std::any_of(progressBoxes.begin(), progressBoxes.end(),
                     [](const auto& box) { return box->open && box->holdsWindow; });
}

// Asking has an effect: each refused input is counted in `heldInputs`. Input methods therefore
// call this once, before anything reaches the procedure.
bool TestHost::SwallowsInput() {
  if (!WindowHeld()) return false;
  ++heldInputs;
  return true;
}

void TestHost::BoxClosed() {
  // The held close goes on as a close does, once the work has stopped.
  if (closeHeld && !WindowHeld()) {
    closeHeld = false;
    PostClose();
  }
}

// While a box holds the window the close is only remembered, and BoxClosed posts it again later.
// Otherwise OnClose decides: if it returns false the window lives on.
void TestHost::DeliverClose() {
  if (!procedure_ || !windowAlive) return;
  if (WindowHeld()) {
    closeHeld = true;
    return;
  }
  if (procedure_->OnClose()) {
    // Set before OnDestroy, so that a close delivered from inside that call finds no live window
    // and does nothing.
    windowAlive = false;
    procedure_->OnDestroy();
  }
}

// Messages are handled first, including those that handlers post meanwhile, and painting comes
// last, once the queue is empty. A quit ends the call at once, leaving later messages and a
// pending paint undone, and every later Pump returns false.
bool TestHost::Pump() {
  if (quitCode) return false;
  while (!posted_.empty()) {
    Posted p = posted_.front();
    // The message leaves the queue before it is handled: a handler may pump again, and must not
    // meet the same message a second time.
    posted_.pop_front();
    switch (p.kind) {
      case Posted::SizeMessage:
        if (procedure_ && windowAlive) procedure_->OnSize(p.value);
        break;
      case Posted::Close:
        DeliverClose();
        break;
      case Posted::Quit:
        quitCode = p.value;
        return false;
    }
  }
  if (pendingPaint && windowAlive) Paint();
  return true;
}

// The loop never waits for input: it returns when nothing is left in the queue. It goes round
// again only if the paint at the end of Pump posted something. The result is -1 when no quit has
// been handled.
int TestHost::RunMessageLoop() {
  while (Pump() && !posted_.empty()) {
  }
  return quitCode.value_or(-1);
}

// This is the pump for use in the middle of long work. It delivers size messages and closes but
// does not paint, and `onPump` runs first so that a test can post or change something at that
// moment.
bool TestHost::PumpPendingMessages() {
  if (onPump) onPump();
  while (!posted_.empty()) {
    // The quit is looked at without being taken, so that it is still in the queue for Pump to turn
    // into the exit code.
    if (posted_.front().kind == Posted::Quit) return true;
    Posted p = posted_.front();
    posted_.pop_front();
    if (p.kind == Posted::SizeMessage && procedure_ && windowAlive) procedure_->OnSize(p.value);
    if (p.kind == Posted::Close) DeliverClose();
  }
  return false;
}

// True means the window is gone. It is false when OnClose refused, and also when a progress box
// holds the window and the close is still waiting.
bool TestHost::CloseWindow() {
  DeliverClose();
  Pump();
  return !windowAlive;
}

void TestHost::EndSession() {
  if (procedure_ && windowAlive) {
    procedure_->OnEndSession();
    Pump();
  }
}

void TestHost::SetScrollRange(int minimum, int maximum) {
  scrollMin = minimum;
  scrollMax = maximum;
}
void TestHost::SetScrollPosition(int position) {
  scrollPos = position;
}

void TestHost::SendKey(const KeyPress& key) {
  if (!procedure_ || SwallowsInput()) return;
  KeyRoute route = RouteKey(*procedure_, key, focus);
  // A key routed to a field edits it only when DeliverKey returns false; otherwise the key has
  // been dealt with and the field must not see it too.
  if (!DeliverKey(*procedure_, route) && route.kind == KeyRoute::Field) EditField(fields[focus.fieldId], key);
  Pump();
}

void TestHost::SendKeys(const std::vector<KeyPress>& keys) {
  // The check is made once for the whole batch, so a held window counts it as one input, whatever
  // the number of keys.
  if (!procedure_ || SwallowsInput()) return;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The number of keys still to come after this one: 2, 1, 0 for a batch of three. Nothing is
    // pumped between the keys, so the batch shares the single Pump at the end, where SendKey has
    // one for each key.
    keysWaiting_ = keys.size() - 1 - i;
    KeyRoute route = RouteKey(*procedure_, keys[i], focus);
    if (!DeliverKey(*procedure_, route) && route.kind == KeyRoute::Field) EditField(fields[focus.fieldId], keys[i]);
  }
  keysWaiting_ = 0;
  Pump();
}

namespace {

// The word stops of the real line edit: a move skips a run of separators or a run of other characters
// that are not spaces, and forward the spaces after it, backward those before it. A value field holds
// code-page characters, one byte each; 0xA0 is the no-break space.
bool IsFieldSpace(char c) {
  return c == ' ' || c == '\xA0';
}

bool IsWordSeparator(char c) {
  // strchr also finds the string's terminating zero, so a zero byte has to be ruled out first or
  // it would count as a separator.
  return c != '\0' && std::strchr(".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\", c) != nullptr;
}

// In "ab, cd" the stops from 0 are 2 (before the comma), 4 (after the comma and its space) and 6,
// the end. At the end of the text the position does not change.
std::size_t NextWordStop(const std::string& text, std::size_t at) {
  const std::size_t end = text.size();
  if (at < end && IsWordSeparator(text[at])) {
    while (at < end && IsWordSeparator(text[at])) ++at;
  } else {
    while (at < end && !IsFieldSpace(text[at]) && !IsWordSeparator(text[at])) ++at;
  }
  while (at < end && IsFieldSpace(text[at])) ++at;
  return at;
}

// In "ab, cd" the stops from 6 are 4 (before "cd"), 2 (over the space, then the comma) and 0. Each
// test looks at the character before `at`, so `at` must be above 0.
std::size_t PreviousWordStop(const std::string& text, std::size_t at) {
  while (at > 0 && IsFieldSpace(text[at - 1])) --at;
  if (at > 0 && IsWordSeparator(text[at - 1])) {
    while (at > 0 && IsWordSeparator(text[at - 1])) --at;
  } else {
    while (at > 0 && !IsFieldSpace(text[at - 1]) && !IsWordSeparator(text[at - 1])) --at;
  }
  return at;
}

}  // namespace

// The line edit's keys with Ctrl alone, as the host conformance suite shows the real field: the word
// moves and word deletions, Ctrl+Insert copying the selected text; Escape, Up, Down and Enter leave the
// text and its selection. False for a key it does not model.
bool TestHost::EditFieldWithCtrl(Field& field, const KeyPress& key) {
  std::string& text = field.text;
  std::size_t& caret = field.caret;
  switch (key.virtualKey) {
    case kKeyLeft:
    case kKeyRight:
      fieldTextSelected = false;
      caret = key.virtualKey == kKeyLeft ? PreviousWordStop(text, caret) : NextWordStop(text, caret);
      return true;
    case kKeyBackspace:
    case kKeyDelete: {
      // The selection is drawn from its anchor (the start of a selected text) to the word stop, and
      // then deleted.
      const std::size_t anchor = fieldTextSelected ? 0 : caret;
      const std::size_t stop =
          key.virtualKey == kKeyBackspace ? PreviousWordStop(text, caret) : NextWordStop(text, caret);
      fieldTextSelected = false;
      // The stop can lie on either side of the anchor. With "ab cd" fully selected and the cursor
      // at 5, Ctrl+Backspace has anchor 0 and stop 3, deletes "ab " and leaves "cd" with the
      // cursor at 0; with nothing selected the anchor is 5, and "cd" goes instead.
      const std::size_t from = std::min(anchor, stop);
      text.erase(from, std::max(anchor, stop) - from);
      caret = from;
      return true;
    }
    case kKeyInsert:
      // With nothing selected the clipboard keeps what it has, yet the key still counts as
      // handled.
      if (fieldTextSelected && !text.empty()) SetClipboardText(text);
      return true;
    case kKeyEscape:
    case kKeyUp:
    case kKeyDown:
    case kKeyEnter:
      return true;
    default:
      return false;
  }
}

// A one-line edit control's answer to a key. Its keys with Shift (selecting, cut and paste) and the
// ones with Ctrl that EditFieldWithCtrl leaves are not modelled: a test that sends one fails rather
// than see something the real field would not do.
void TestHost::EditField(Field& field, const KeyPress& key) {
  std::string& text = field.text;
  std::size_t& caret = field.caret;
  // insert and erase throw for a position past the end, so the cursor is brought back into the
  // text before any key is applied.
  caret = std::min(caret, text.size());
  // A selection is always the whole text, so dropping it empties the field. The result tells
  // Backspace and Delete that their work is done and no further character may go.
  auto dropSelection = [&] {
    if (!fieldTextSelected) return false;
    fieldTextSelected = false;
    text.clear();
    caret = 0;
    return true;
  };
  // This comes before the test for Shift below, so a character typed with Shift held goes in like
  // any other. The first such character replaces a selected text.
  if (key.character >= 0x20 && key.character != 0x7F && !key.ctrl) {
    dropSelection();
    text.insert(caret++, 1, static_cast<char>(key.character));
    return;
  }
  if (key.ctrl && !key.shift && EditFieldWithCtrl(field, key)) return;
  if (key.ctrl || key.shift) {
    ADD_FAILURE() << "the test host does not model the field key " << key.virtualKey << " with Ctrl or Shift";
    return;
  }
  switch (key.virtualKey) {
    case kKeyBackspace:
      if (!dropSelection() && caret > 0) text.erase(--caret, 1);
      return;
    case kKeyDelete:
      if (!dropSelection() && caret < text.size()) text.erase(caret, 1);
      return;
    case kKeyLeft:
    case kKeyRight:
    case kKeyHome:
    case kKeyEnd:
      // Moving the text cursor ends the selection; it moves from where it stands (the selection's end).
      fieldTextSelected = false;
      if (key.virtualKey == kKeyHome)
        caret = 0;
      else if (key.virtualKey == kKeyEnd)
        caret = text.size();
      else if (key.virtualKey == kKeyLeft)
        caret -= caret > 0 ? 1 : 0;
      else
        caret += caret < text.size() ? 1 : 0;
      return;
    default:
      // A line edit ignores the other plain keys (function keys, Insert: it has no overwrite mode)
      // and types no control character.
      return;
  }
}

void TestHost::TypeText(const std::string& cp1252) {
  for (char ch : cp1252) {
    KeyPress key;
    // Through an unsigned byte, since a plain char may be signed: 0xE9 must arrive as 233 and not
    // as a negative number, which the field would not take as text.
    key.character = static_cast<std::uint8_t>(ch);
    SendKey(key);
  }
}

void TestHost::MouseDown(MouseButton button, int x, int y, bool ctrl) {
  if (SwallowsInput()) return;
  if (procedure_) procedure_->OnMouseDown(button, x, y, ctrl);
  Pump();
}

// `repeats` stands for the further drag events that come while the mouse is held still. They go on
// only as long as OnMouseDrag returns true, with a Pump after each one, so the window scrolls and
// paints step by step.
void TestHost::MouseDrag(int x, int y, int repeats) {
  if (SwallowsInput()) return;
  if (procedure_ && procedure_->OnMouseDrag(x, y)) {
    Pump();
    for (int i = 0; i < repeats && procedure_ && procedure_->OnMouseDrag(x, y); ++i) Pump();
  }
  Pump();
}

void TestHost::MouseUp(MouseButton button, int x, int y) {
  if (SwallowsInput()) return;
  if (procedure_) procedure_->OnMouseUp(button, x, y);
  Pump();
}

void TestHost::Scroll(int code, int thumb) {
  if (SwallowsInput()) return;
  if (procedure_) procedure_->OnVScroll(code, thumb);
  Pump();
}

void TestHost::Command(tabulon::Command command) {
  if (SwallowsInput()) return;
  if (procedure_) procedure_->OnCommand(command);
  Pump();
}

// ------------------------------------------------------------------------------------------------
// Fields and menu

void TestHost::SetFocus(Focus f) {
  focus = f;
  // A field given the focus has its whole text selected, the text cursor at its end.
  fieldTextSelected = f.kind == Focus::Field;
  if (f.kind == Focus::Field) fields[f.fieldId].caret = fields[f.fieldId].text.size();
}

void TestHost::CreateField(int id, Rect place, FontKind font, const std::string& name) {
  // Creating a field under an id already in use replaces it, and its text starts out empty again.
  fields[id] = Field{place, font, name, ""};
}
void TestHost::MoveField(int id, Rect place) {
  fields[id].place = place;
}
void TestHost::SetFieldText(int id, const std::string& text) {
  // As a line edit's: the new text has no selection and the text cursor at its end.
  fields[id].text = text;
  fields[id].caret = text.size();
  // The flag speaks for the focused field alone, so setting the text of another field must leave
  // it as it is.
  if (focus == Focus{Focus::Field, id}) fieldTextSelected = false;
}
std::string TestHost::GetFieldText(int id) const {
  auto it = fields.find(id);
  // One byte a character in code page 1252.
  return it == fields.end() ? std::string() : it->second.text.substr(0, kDialogTextLimit);
}

// A command nobody has set is unchecked here, while MenuEnabled takes such a command as enabled.
bool TestHost::MenuChecked(tabulon::Command command) const {
  auto it = checked.find(command);
  return it != checked.end() && it->second;
}
bool TestHost::MenuEnabled(tabulon::Command command) const {
  auto it = enabled.find(command);
  return it == enabled.end() || it->second;
}

// ------------------------------------------------------------------------------------------------
// Messages and dialogs

int TestHost::MessageBox(const std::string& text, const std::string& caption, MessageBoxStyle style) {
  messages.push_back({text, caption, style});
  if (answers.empty()) {
    // A plain notice needs no queued answer, but anything with a choice does. If answers are
    // queued, a notice takes the front one as well, so the queue must follow the order of all the
    // boxes shown.
    if (style.buttons != MessageButtons::Ok)
      ADD_FAILURE() << "no answer queued for the question \"" << text << "\" (" << caption << ")";
    return kAnswerOk;
  }
  int answer = answers.front();
  answers.pop_front();
  // A queued kPressEscape is not an answer in itself: what it becomes depends on the buttons this
  // box has.
  return answer == kPressEscape ? EscapeAnswer(style.buttons) : answer;
}

void TestHost::ExpectDialog(const std::string& name, DialogScript script) {
  dialogScripts_.emplace_back(name, std::move(script));
}

int TestHost::RunDialog(const DialogTemplate& dialog, DialogProcedure& procedure) {
  dialogsRun.push_back(dialog.name);
  if (dialogScripts_.empty()) {
    ADD_FAILURE() << "dialog \"" << dialog.name << "\" opened with no script waiting";
    return kDialogCancel;
  }
  // The script is moved out and removed before anything runs, so that a dialog opened from within
  // this one takes the next script in the queue. Scripts are therefore queued in the order the
  // dialogs open.
  auto [name, script] = std::move(dialogScripts_.front());
  dialogScripts_.pop_front();
  EXPECT_EQ(name, dialog.name) << "a different dialog opened than the script expected";
  ScriptedDialog scripted(*this, dialog, procedure);
  // OnInit fills the controls before the script acts, as a user sees the dialog only once it is
  // set up. The script then has to bring about End; a dialog left open fails the test and counts
  // as cancelled.
  procedure.OnInit(scripted);
  if (script) script(scripted);
  if (!scripted.Ended()) {
    ADD_FAILURE() << "dialog \"" << dialog.name << "\" was still open when its script ended";
    return kDialogCancel;
  }
  return scripted.Result();
}

std::optional<FileChoice> TestHost::ChooseOpenFile(const std::string& t) {
  openTitles.push_back(t);
  // Each opening uses up one queued answer. With none left the test fails, and the caller gets no
  // file rather than a made-up one.
  if (openChoices.empty()) {
    ADD_FAILURE() << "the Open dialog opened with no answer queued";
    return std::nullopt;
  }
  auto choice = openChoices.front();
  openChoices.pop_front();
  return choice;
}

std::optional<FileChoice> TestHost::ChooseSaveFile(const SaveDialogRequest& request) {
  saveRequests.push_back(request);
  if (saveChoices.empty()) {
    ADD_FAILURE() << "the Save dialog \"" << request.title << "\" opened with no answer queued";
    return std::nullopt;
  }
  auto choice = saveChoices.front();
  saveChoices.pop_front();
  return choice;
}

namespace {

// The device writes into a PrintJob it shares with the host's `printJobs`, so the test can still
// read the pages after the program has destroyed the device.
class TestPrinter : public PrinterDevice {
 public:
  TestPrinter(PrinterSpec printer, std::shared_ptr<PrintJob> job) : spec_(printer), job_(std::move(job)) {}
  TextMetrics Metrics() const override { return spec_.metrics; }
  Size PageSize() const override { return spec_.page; }
  Size PixelsPerInch() const override { return spec_.dpi; }
  void StartDocument(const std::string& name) override {
    job_->documentName = name;
    job_->started = true;
  }
  void StartPage() override {
    job_->pages.emplace_back();
    ++job_->openPages;
  }
  void Text(int x, int y, std::string_view bytes) override {
    EXPECT_GT(job_->openPages, 0) << "text printed outside a page";
    // Text before the first page has already failed the test above; the page is added because
    // back() needs one to exist.
    if (job_->pages.empty()) job_->pages.emplace_back();
    job_->pages.back().push_back({x, y, std::string(bytes)});
  }
  void EndPage() override { --job_->openPages; }
  void EndDocument() override { job_->ended = true; }
  bool AbortDocument() override {
    // A printer that cannot withdraw a job ends it instead, so exactly one of `aborted` and
    // `ended` is set here, and the result says which.
    job_->aborted = spec_.withdrawsJobs;
    job_->ended = !spec_.withdrawsJobs;
    return spec_.withdrawsJobs;
  }

 private:
  PrinterSpec spec_;
  std::shared_ptr<PrintJob> job_;
};

class TestPort : public PortDevice {
 public:
  explicit TestPort(std::shared_ptr<PortRecord> record) : record_(std::move(record)) { record_->open = true; }
  ~TestPort() override { record_->open = false; }
  std::optional<std::size_t> Write(const std::uint8_t* data, std::size_t count) override {
    ++record_->writes;
    // The smaller of the two is subtracted so that the unsigned difference cannot wrap when more
    // than the limit is already written. With a limit of 10, 8 bytes written and 5 offered, the
    // room is 2; a front entry of 1 in `takes` cuts this write to 1 byte.
    std::size_t room = record_->writeLimit - std::min(record_->writeLimit, record_->written.size());
    if (room == 0) return std::nullopt;
    std::size_t n = std::min(room, count);
    // An entry in `takes` shortens one write and is then used up. An entry of 0 gives a write that
    // takes nothing, which differs from the empty result of a full port.
    if (!record_->takes.empty()) {
      n = std::min(n, record_->takes.front());
      record_->takes.pop_front();
    }
    record_->written.insert(record_->written.end(), data, data + n);
    return n;
  }
  void WaitWritable(int) override { ++record_->waits; }

 private:
  std::shared_ptr<PortRecord> record_;
};

}  // namespace

class TestProgressBox : public ProgressBox {
 public:
  TestProgressBox(TestHost& host, std::shared_ptr<ProgressRecord> record) : host_(host), record_(std::move(record)) {}
  ~TestProgressBox() override {
    // The record must read as closed before BoxClosed runs, since WindowHeld looks at it there;
    // otherwise this box would still hold the window and the waiting close would not go on.
    record_->open = false;
    host_.BoxClosed();
  }
  TestProgressBox(const TestProgressBox&) = delete;
  TestProgressBox& operator=(const TestProgressBox&) = delete;
  void SetText(const std::string& text) override { record_->texts.push_back(text); }
  void SetBar(std::uint64_t done, std::uint64_t total) override { record_->bars.emplace_back(done, total); }
  void SetCancelling() override { record_->cancelling = true; }
  bool Stopped() const override { return record_->stopped; }

 private:
  TestHost& host_;
  std::shared_ptr<ProgressRecord> record_;
};

std::unique_ptr<PrinterDevice> TestHost::ChoosePrinter() {
  if (printers.empty()) {
    ADD_FAILURE() << "the print dialog opened with no answer queued";
    return nullptr;
  }
  auto printer = printers.front();
  printers.pop_front();
  // An empty entry in the queue is a user who cancels the print dialog: no job is recorded and the
  // test does not fail, unlike with an empty queue.
  if (!printer) return nullptr;
  auto job = std::make_shared<PrintJob>();
  printJobs.push_back(job);
  return std::make_unique<TestPrinter>(*printer, job);
}

std::unique_ptr<ProgressBox> TestHost::ShowProgress(const std::string& caption, const std::string& text,
                                                    bool holdsWindow, ProgressButton button) {
  auto record = std::make_shared<ProgressRecord>();
  record->caption = caption;
  record->holdsWindow = holdsWindow;
  record->button = button;
  // The opening text counts as the first one shown, ahead of those SetText adds.
  record->texts.push_back(text);
  progressBoxes.push_back(record);
  return std::make_unique<TestProgressBox>(*this, record);
}

std::unique_ptr<PortDevice> TestHost::OpenPort(const std::string& name) {
  auto it = ports.find(name);
  // A port the test has not set up cannot be opened, and this is no failure of the test. Opening
  // one again goes on with the same record, so bytes written and the write limit carry over.
  if (it == ports.end()) return nullptr;
  ++it->second->opens;
  return std::make_unique<TestPort>(it->second);
}

int TestHost::RegisterClipboardFormat(const std::string& name) {
  auto& formats = clipboard->formats;
  auto it = formats.find(name);
  if (it != formats.end()) return it->second;
  // The number of names known so far makes the id: with none registered the first gets 0xC000, the
  // next 0xC001. A name asked for again keeps its id, and no entry may be removed or ids would
  // repeat.
  int id = 0xC000 + static_cast<int>(formats.size());
  formats[name] = id;
  return id;
}

bool TestHost::SetClipboardData(int format, const Bytes& data) {
  // Setting either kind of content replaces all of the clipboard, so data in one format drops the
  // text and every other format.
  clipboard->data.clear();
  clipboard->text.reset();
  clipboard->data[format] = data;
  return true;
}

bool TestHost::SetClipboardText(const std::string& text) {
  clipboard->data.clear();
  clipboard->text = text;
  return true;
}

std::optional<std::string> TestHost::GetClipboardText() const {
  return clipboard->text;
}

bool TestHost::ClipboardHasFormat(int format) const {
  return clipboard->data.count(format) != 0;
}

std::optional<Bytes> TestHost::GetClipboardData(int format) const {
  auto it = clipboard->data.find(format);
  if (it == clipboard->data.end()) return std::nullopt;
  return it->second;
}

// The two counts let a test see that each switch on was matched by a switch off; `waiting` holds
// only the last state.
void TestHost::SetWaitCursor(bool on) {
  waiting = on;
  if (on)
    ++waitCursorOn;
  else
    ++waitCursorOff;
}

void TestHost::ShowHelp(const std::string& text) {
  helpText = text;
  helpOpen = true;
}

// ------------------------------------------------------------------------------------------------
// Scripted dialogs

namespace {

bool IsPushButton(ControlKind kind) {
  return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton;
}

}  // namespace

ScriptedDialog::ScriptedDialog(TestHost& host, const DialogTemplate& dialog, DialogProcedure& procedure)
    : host_(host), template_(dialog), procedure_(procedure) {
  bool tabStops = false;
  for (const auto& layout : dialog.controls) {
    Control c;
    c.layout = layout;
    // An edit control starts empty whatever caption its template carries; the others show theirs.
    c.text = layout.kind == ControlKind::Edit ? std::string() : layout.caption;
    c.enabled = (layout.flags & kControlDisabled) == 0;
    controls_.push_back(std::move(c));
    // Whether the template marks a tab stop at all is known only after the last control, hence the
    // second loop for the focus.
    tabStops = tabStops || (layout.flags & kControlTabStop);
  }
  // The dialog opens with the focus on its first enabled control that Tab reaches (every control
  // that takes the focus, when the template marks no tab stop; radio buttons always).
  for (const auto& c : controls_) {
    const ControlTemplate& layout = c.layout;
    bool reached = !tabStops || (layout.flags & kControlTabStop) || layout.kind == ControlKind::AutoRadioButton;
    if (TakesFocus(layout.kind) && c.enabled && reached) {
      focus_ = layout.id;
      break;
    }
  }
}

void ScriptedDialog::PressEnter() {
  // An enabled push button with the focus takes Enter for itself. Otherwise it goes to the default
  // button, and a disabled default button swallows it. Only a dialog without a default button gets
  // kDialogOk directly.
  if (const Control* focused = Find(focus_); focused && IsPushButton(focused->layout.kind) && focused->enabled) {
    Command(focus_);
    return;
  }
  for (const auto& c : controls_)
    if (c.layout.kind == ControlKind::DefaultPushButton) {
      if (c.enabled) Command(c.layout.id);
      return;
    }
  Command(kDialogOk);
}

// kNoControlId never matches, even if controls carry it, so such controls cannot be reached by id.
// Callers must expect null.
ScriptedDialog::Control* ScriptedDialog::Find(int id) {
  for (auto& c : controls_)
    if (c.layout.id == id && id != kNoControlId) return &c;
  return nullptr;
}
const ScriptedDialog::Control* ScriptedDialog::Find(int id) const {
  for (const auto& c : controls_)
    if (c.layout.id == id && id != kNoControlId) return &c;
  return nullptr;
}

void ScriptedDialog::Type(int id, const std::string& text) {
  Control* c = Find(id);
  if (!c) {
    ADD_FAILURE() << "dialog " << template_.name << " has no control " << id;
    return;
  }
  EXPECT_TRUE(c->enabled) << "typing into disabled control " << id;
  // The text is replaced as a whole, not added to, and no command is sent to the procedure.
  c->text = text;
}

void ScriptedDialog::Click(int id) {
  Control* c = Find(id);
  if (!c) {
    ADD_FAILURE() << "dialog " << template_.name << " has no control " << id;
    return;
  }
  EXPECT_TRUE(c->enabled) << "clicking disabled control " << id;
  if (c->layout.kind == ControlKind::AutoRadioButton) {
    // The group runs from the nearest group start at or before this button to the next one.
    std::size_t index = static_cast<std::size_t>(c - controls_.data());
    std::size_t first = index;
    // The walk back ends at a group start or at the first button of an unbroken run of radio
    // buttons. For A (start), B, C (start), D, a click on B goes back to A and the loop below
    // clears A and B, then stops at C.
    while (first > 0 && !(controls_[first].layout.flags & kControlGroupStart) &&
           controls_[first - 1].layout.kind == ControlKind::AutoRadioButton)
      --first;
    for (std::size_t k = first; k < controls_.size(); ++k) {
      if (controls_[k].layout.kind != ControlKind::AutoRadioButton) break;
      // The first button may carry the group flag itself, so only a flag on a later one ends the
      // group.
      if (k > first && (controls_[k].layout.flags & kControlGroupStart)) break;
      controls_[k].checked = false;
    }
    c->checked = true;
  } else if (c->layout.kind == ControlKind::AutoCheckBox) {
    c->checked = !c->checked;
  }
  // The command goes out after the check marks have changed, so the procedure reads the new state
  // when it asks IsChecked.
  Command(id);
}

void ScriptedDialog::Select(int id, const std::string& item) {
  Control* c = Find(id);
  if (!c) {
    ADD_FAILURE() << "dialog " << template_.name << " has no control " << id;
    return;
  }
  // Only the text changes: the item is not looked up in the list, and the procedure gets no
  // command, whereas ClickRow sends one.
  c->text = item;
}

void ScriptedDialog::ClickRow(int id, std::size_t row) {
  Control* c = Find(id);
  if (!c || c->layout.kind != ControlKind::ListBox || row >= c->items.size()) {
    ADD_FAILURE() << "dialog " << template_.name << " has no list " << id << " with a row " << row;
    return;
  }
  EXPECT_TRUE(c->enabled) << "clicking disabled list " << id;
  c->text = c->items[row];
  Command(id);
}

void ScriptedDialog::Command(int id) {
  if (ended_) {
    ADD_FAILURE() << "command " << id << " sent to dialog " << template_.name << " after it ended";
    return;
  }
  procedure_.OnCommand(*this, id);
}

std::vector<std::string> ScriptedDialog::ListItems(int id) const {
  const Control* c = Find(id);
  return c ? c->items : std::vector<std::string>{};
}

bool ScriptedDialog::HasLargeFont(int id) const {
  const Control* c = Find(id);
  return c && c->largeFont;
}

void ScriptedDialog::SetText(int id, const std::string& text) {
  // Setting text on a control that does not exist fails the test, while SetChecked, Enable and
  // FillList pass over a missing one silently.
  if (Control* c = Find(id))
    c->text = text;
  else
    ADD_FAILURE() << "SetText on missing control " << id << " of " << template_.name;
}

std::string ScriptedDialog::GetText(int id) const {
  const Control* c = Find(id);
  // The control keeps its full text; only what the procedure reads back is limited.
  return c ? LimitDialogText(c->text) : std::string();
}

void ScriptedDialog::CheckRadio(int first, int last, int id) {
  for (auto& c : controls_)
    if (c.layout.id >= first && c.layout.id <= last) c.checked = c.layout.id == id;
}

bool ScriptedDialog::IsChecked(int id) const {
  const Control* c = Find(id);
  return c && c->checked;
}

void ScriptedDialog::SetChecked(int id, bool on) {
  if (Control* c = Find(id)) c->checked = on;
}

void ScriptedDialog::Enable(int id, bool on) {
  if (Control* c = Find(id)) c->enabled = on;
}

bool ScriptedDialog::IsEnabled(int id) const {
  const Control* c = Find(id);
  return c && c->enabled;
}

void ScriptedDialog::FillList(int id, const std::vector<std::string>& items) {
  if (Control* c = Find(id)) {
    // The list is replaced, not extended. Controls other than list boxes keep their current text,
    // even if it is not among the new items.
    c->items = items;
    // A filled list box has no row chosen yet.
    if (c->layout.kind == ControlKind::ListBox) c->text.clear();
  }
}

void ScriptedDialog::SetFocus(int id) {
  focus_ = id;
}

void ScriptedDialog::SetLargeFont(int id) {
  if (Control* c = Find(id)) c->largeFont = true;
}

void ScriptedDialog::End(int result) {
  // End only marks the dialog: the script goes on running and can still read controls, but a
  // further Command fails the test. RunDialog picks up the result afterwards.
  ended_ = true;
  result_ = result;
}

void TestHost::ShowByteMap(ByteMapProcedure& procedure) {
  ++byteMapShows;
  // Showing the map for the procedure that already has it is only counted; OnStripWidth goes out
  // just when the procedure changes.
  if (byteMap == &procedure) return;
  byteMap = &procedure;
  procedure.OnStripWidth(byteMapStripWidth);
}

// This is the close made by the program, which gets no OnClosed. CloseByteMapWindow is the user's
// close and does report it.
void TestHost::CloseByteMap() {
  byteMap = nullptr;
  byteMapWorkRequested = false;
}

void TestHost::CloseByteMapWindow() {
  // Kept aside because CloseByteMap clears the pointer. OnClosed comes last, when the host already
  // has no map, so a handler may show one again.
  ByteMapProcedure* procedure = byteMap;
  CloseByteMap();
  if (procedure) procedure->OnClosed();
}

int TestHost::RunByteMapWork() {
  int slices = 0;
  while (byteMap && byteMapWorkRequested) {
    // Taken back before OnWork, so that a request made during the slice survives it and leads to
    // another one.
    byteMapWorkRequested = false;
    const bool more = byteMap->OnWork();
    // OnWork may close the map, and then no request may be left behind for a map that is gone.
    if (more && byteMap) byteMapWorkRequested = true;
    ++slices;
    if (slices > 1'000'000) {
      ADD_FAILURE() << "the byte map's computation does not end";
      break;
    }
  }
  return slices;
}

void TestHost::RunHashes(const HashesReport& report, HashesProcedure& procedure) {
  // Recorded before the queue is checked, so the report can be read even when no script was
  // waiting.
  hashesShown.push_back(report);
  if (hashesScripts.empty()) {
    ADD_FAILURE() << "the hashes dialog opened with no script waiting";
    return;
  }
  HashesScript script = std::move(hashesScripts.front());
  hashesScripts.pop_front();
  script(report, procedure);
}

}  // namespace tabulon::testing
