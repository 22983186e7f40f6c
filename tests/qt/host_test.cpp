// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt host on its own, with a small recording window procedure: drawing into the window's image,
// message boxes, keys, the scroll bar, the clipboard, ports and the settings path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/qt/devices.h"
#include "platform/qt/fonts.h"
#include "platform/qt/keys.h"
#include "platform/qt/main_frame.h"
#include "platform/qt/qt_host.h"
#include "qt/qt_support.h"

namespace tabulon::qt {
namespace {

using testing::WhenModalShows;

// Records what the host delivers; paints nothing unless told.
class RecordingWindow : public WindowProcedure {
 public:
  // The host is kept by reference and called back from OnVScroll and OnDestroy, so it has to be
  // built before the window.
  explicit RecordingWindow(Host& host) : host_(host) {}
  std::vector<int> sizes, chars;
  std::vector<Command> commands;
  std::vector<std::string> drops;
  // Pairs of scroll code and thumb position, in the order of arrival.
  std::vector<std::pair<int, int>> scrolls;
  int paints = 0;
  // Drawing done at each paint after it has been counted; when it is empty, a paint leaves the
  // image as it is.
  std::function<void(DrawingContext&)> paint;
  std::map<int, Command> keysToCommands;  // virtual key -> command, in any focus

  void OnCreate() override {}
  void OnSize(int sizeType) override { sizes.push_back(sizeType); }
  void OnPaint(DrawingContext& dc) override {
    ++paints;
    if (paint) paint(dc);
  }
  void OnChar(int character) override { chars.push_back(character); }
  void OnCommand(Command command) override { commands.push_back(command); }
  void OnVScroll(int code, int thumb) override {
    scrolls.emplace_back(code, thumb);
    // Follows the thumb during a drag and otherwise jumps to a fixed 1234, a place that no step or
    // page from the test's start would reach. A thumb found there was put there by the program and
    // not by the scroll bar.
    host_.SetScrollPosition(code == kScrollThumbTrack ? thumb : 1234);
  }
  void OnMouseDown(MouseButton, int, int, bool) override {}
  bool OnMouseDrag(int, int) override { return false; }
  void OnMouseUp(MouseButton, int, int) override {}
  void OnDropFile(const std::string& path) override { drops.push_back(path); }
  bool OnClose() override { return true; }
  void OnEndSession() override {}
  // Posts the quit with code 0, which is what RunMessageLoop returns once the window is gone.
  void OnDestroy() override { host_.PostQuit(0); }
  // Stands in for the program's key tables. The focus, Ctrl and Shift are not looked at, but a
  // press with Alt never matches; nullopt hands the key back to the host, which may then deliver
  // it as a character.
  std::optional<Command> TranslateKey(const KeyPress& key, Focus) override {
    auto it = keysToCommands.find(key.virtualKey);
    if (it != keysToCommands.end() && !key.alt) return it->second;
    return std::nullopt;
  }

 private:
  Host& host_;
};

// Gives each test its own host with a main window already created and its first events handled.
// What the window recorded during that start is still in its vectors, so tests that count sizes
// clear them first.
class QtHostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    host.CreateMainWindow(window, "Tabulon - test.bin", Rect{42, 6, 713, 475});
    Settle();
  }
  void Settle() {
    // Several rounds, because handling one event can post another.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Runs a paint now, as the window system would after an invalidation.
  void PaintNow() { host.frame()->dump()->repaint(); }
  // The image that the host draws into, not a grab of the screen, so it shows drawing as soon as
  // the drawing context has done it.
  QImage Image() const { return host.frame()->dump()->image(); }

  // Declared before the window, whose initializer takes a reference to it.
  QtHost host;
  RecordingWindow window{host};
};

QColor At(const QImage& image, int x, int y) {
  return image.pixelColor(x, y);
}

// The colours inside a rectangle: how many pixels of each.
std::map<QRgb, int> Colours(const QImage& image, QRect r) {
  std::map<QRgb, int> count;
  // QRect's right and bottom are the last pixels inside, so the loops include them: a rectangle of
  // 24 by 16 counts 384 pixels. The alpha bits are forced on, so that the keys compare equal to
  // qRgb values.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++count[image.pixel(x, y) | 0xFF000000u];
  return count;
}

TEST_F(QtHostWindow, ShowingSendsOneRestoredSizeAndTheFirstPaintErases) {
  ASSERT_FALSE(window.sizes.empty());
  EXPECT_EQ(window.sizes.front(), kSizeRestored);
  EXPECT_EQ(host.frame()->windowTitle(), QStringLiteral("Tabulon - test.bin"));
  PaintNow();
  // One paint in all, whether it came with the events in SetUp or with PaintNow: a repaint without
  // an invalidation does not call the program.
  EXPECT_EQ(window.paints, 1);
  Size client = host.ClientSize();
  EXPECT_EQ(Image().size(), QSize(client.width, client.height));
  EXPECT_LT(client.width, host.WindowRect().width) << "the scroll bar stands outside the client area";
}

TEST_F(QtHostWindow, TextFillsItsCellsAndDrawsEachGlyphInItsOwnCell) {
  TextMetrics m = host.FontMetrics(FontKind::Oem);
  // The pixel coordinates below are worked out for cells of 8 by 16, so another font size stops
  // the test here.
  ASSERT_EQ(m.averageCharWidth, 8);
  ASSERT_EQ(m.height, 16);
  {
    // The scope ends the drawing context before the image is read.
    auto dc = host.GetDrawingContext();
    dc->SelectFont(FontKind::Oem);
    // Three characters from 16,20 cover x 16 to 39 and y 20 to 35.
    dc->Text(16, 20, "AB ", kWhite, kRed);
  }
  QImage image = Image();
  // The background fills exactly three cells.
  auto cells = Colours(image, QRect(16, 20, 24, 16));
  // Of the 384 pixels in the three cells the blank cell alone gives 128 red ones, so more than 200
  // needs background behind the letters too.
  EXPECT_GT(cells[qRgb(255, 0, 0)], 200);
  EXPECT_GT(cells[qRgb(255, 255, 255)], 10) << "white glyphs";
  // This and the next three checks look one pixel outside the text on each side: x 15 and 40, y 19
  // and 36.
  EXPECT_EQ(At(image, 15, 28), QColor(Qt::white));
  EXPECT_EQ(At(image, 40, 28), QColor(Qt::white));
  EXPECT_EQ(At(image, 20, 19), QColor(Qt::white));
  EXPECT_EQ(At(image, 20, 36), QColor(Qt::white));
  // The blank third cell is plain background; each letter keeps to its own cell.
  EXPECT_EQ(Colours(image, QRect(32, 20, 8, 16)).size(), 1u);
  EXPECT_GT(Colours(image, QRect(16, 20, 8, 16)).size(), 1u);
  EXPECT_GT(Colours(image, QRect(24, 20, 8, 16)).size(), 1u);
}

TEST_F(QtHostWindow, BytesAreDrawnThroughTheFontsCodePage) {
  struct Case {
    FontKind font;
    unsigned char byte;
    bool blank;
  } cases[] = {
      {FontKind::Ansi, 0xB7, false},                                // the middle dot of code page 1252
      {FontKind::Ansi, 0x20, true},  {FontKind::Oem, 0xFA, false},  // the middle dot of code page 437
      {FontKind::Oem, 0x01, false},                                 // a face, not nothing
      {FontKind::Oem, 0xDB, false},  {FontKind::Oem, 0x20, true},
  };
  int x = 8;
  for (const Case& c : cases) {
    {
      auto dc = host.GetDrawingContext();
      // The font is chosen on each new context, and it also decides the code page through which
      // the byte is drawn.
      dc->SelectFont(c.font);
      dc->Text(x, 40, std::string(1, static_cast<char>(c.byte)), kBlack, kWhite);
    }
    TextMetrics m = host.FontMetrics(c.font);
    auto colours = Colours(Image(), QRect(x, 40, m.averageCharWidth, m.height));
    // One colour alone is not enough: the full block 0xDB may fill its cell with black only, and
    // that is not blank.
    bool blank = colours.size() == 1 && colours.begin()->first == qRgb(255, 255, 255);
    EXPECT_EQ(blank, c.blank) << "byte " << int(c.byte);
    // Three cells on, so a glyph never lands where an earlier case has drawn.
    x += 3 * m.averageCharWidth;
  }
  // One byte, two code pages: 0xB0 is a shade block in 437 and a degree sign in 1252.
  auto draw = [&](FontKind font) {
    {
      auto dc = host.GetDrawingContext();
      dc->SelectFont(font);
      dc->Text(8, 100, "\xB0", kBlack, kWhite);
    }
    // Counts the black pixels of the cell. Both fonts draw at the same place, which works because
    // Text fills the background of its cell first.
    return Colours(Image(), QRect(8, 100, 8, 16))[qRgb(0, 0, 0)];
  };
  // The shade block has to put down more than twice the ink of the small degree sign; if both
  // fonts used one code page, the counts would be close.
  EXPECT_GT(draw(FontKind::Oem), 2 * draw(FontKind::Ansi));
}

TEST_F(QtHostWindow, LineIsOnePixelBlackAndBlockCopyMovesPixels) {
  {
    auto dc = host.GetDrawingContext();
    dc->Line(10, 50, 60, 50);
    dc->Line(70, 10, 70, 40);
    dc->SelectFont(FontKind::Oem);
    dc->Text(8, 60, "XY", kBlue, kRed);
    // Copies the two cells of "XY", 16 by 16 pixels from 8,60, to 108,90. Each pixel therefore
    // moves by 100 across and 30 down, which the loop below compares one by one.
    dc->BlockCopy(Rect{8, 60, 16, 16}, Point{108, 90});
  }
  QImage image = Image();
  EXPECT_EQ(At(image, 30, 50), QColor(Qt::black));
  EXPECT_EQ(At(image, 30, 49), QColor(Qt::white));
  EXPECT_EQ(At(image, 30, 51), QColor(Qt::white));
  EXPECT_EQ(At(image, 70, 25), QColor(Qt::black));
  EXPECT_EQ(At(image, 69, 25), QColor(Qt::white));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(image.pixel(8 + x, 60 + y), image.pixel(108 + x, 90 + y));
  // The column just left of the copy must be untouched.
  EXPECT_EQ(At(image, 107, 95), QColor(Qt::white));
}

TEST_F(QtHostWindow, InvalidateWithEraseClearsBeforeThePaintAndWithoutKeepsThePixels) {
  // The program paints only the line at y 5. The line at y 30 is drawn outside any paint, so it
  // can be lost by an erase but never comes back by painting.
  window.paint = [](DrawingContext& dc) { dc.Line(0, 5, 20, 5); };
  {
    auto dc = host.GetDrawingContext();
    dc->Line(0, 30, 40, 30);
  }
  host.Invalidate(false);
  PaintNow();
  EXPECT_EQ(At(Image(), 10, 30), QColor(Qt::black)) << "kept without erase";
  EXPECT_EQ(At(Image(), 10, 5), QColor(Qt::black));
  host.Invalidate(true);
  PaintNow();
  EXPECT_EQ(At(Image(), 10, 30), QColor(Qt::white)) << "erased";
  EXPECT_EQ(At(Image(), 10, 5), QColor(Qt::black)) << "painted again";
  // A repaint by the window system alone shows the kept image again; the count must stay where the
  // two invalidations left it.
  int paints = window.paints;
  PaintNow();
  EXPECT_EQ(window.paints, paints) << "no paint of the program without an invalidation";
}

TEST_F(QtHostWindow, ScrollBarActionsBecomeScrollCodesAndTheProgramPlacesTheThumb) {
  host.SetScrollRange(0, 10000);
  host.SetScrollPosition(100);
  QScrollBar* bar = host.frame()->scrollBar();
  // Each action reaches OnVScroll, which answers by setting 1234, so the bar's own step must not
  // be added on top.
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), 1234) << "the thumb stands where the program put it";
  // Dragging the thumb to the middle and letting it go.
  bar->setSliderDown(true);
  // The move arrives while the slider is down, so it is reported as tracking, and releasing the
  // slider finishes the drag.
  bar->setSliderPosition(5000);
  bar->setSliderDown(false);
  // The four clicks give codes 0 to 3 with no thumb position. The single drag gives three
  // messages, 5 and 4 with the position 5000 and then 8, in this order.
  std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 5000}, {4, 5000}, {8, 0}};
  EXPECT_EQ(window.scrolls, expected);
  EXPECT_EQ(host.ScrollPosition(), 1234);
}

TEST_F(QtHostWindow, SizeMessagesArePostedAndMinimisingReportsSizeOne) {
  // Drops the sizes recorded while SetUp created the window.
  window.sizes.clear();
  host.PostSizeMessage(kSizeRestored);
  EXPECT_TRUE(window.sizes.empty()) << "posted, not sent";
  Settle();
  EXPECT_EQ(window.sizes, std::vector<int>{kSizeRestored});
  window.sizes.clear();
  host.frame()->showMinimized();
  Settle();
  host.frame()->showNormal();
  Settle();
  // The window system may report further sizes in between, so only the first and the last are
  // compared.
  ASSERT_GE(window.sizes.size(), 2u);
  EXPECT_EQ(window.sizes.front(), kSizeMinimized);
  EXPECT_EQ(window.sizes.back(), kSizeRestored);
}

TEST_F(QtHostWindow, MoveWindowSetsTheOuterFrameAndResizeKeepsThePixels) {
  {
    auto dc = host.GetDrawingContext();
    dc->Line(5, 5, 5, 20);
  }
  // From 713 by 475 to 600 by 500: the window gets narrower but taller, so the test covers both
  // cut and added area.
  host.MoveWindow(Rect{50, 40, 600, 500});
  Rect r = host.WindowRect();
  EXPECT_EQ(r.width, 600);
  EXPECT_EQ(r.height, 500);
  EXPECT_EQ(At(Image(), 5, 10), QColor(Qt::black));
  Size client = host.ClientSize();
  EXPECT_EQ(Image().size(), QSize(client.width, client.height));
  // The bottom corner lies in rows that the old, lower image did not have; they must come up
  // white.
  EXPECT_EQ(At(Image(), client.width - 1, client.height - 1), QColor(Qt::white));
}

TEST_F(QtHostWindow, KeysGoToTheTablesFirstThenToTheDumpAsCharacters) {
  // With these two entries F3 and Tab are commands wherever the focus is, and other keys fall
  // through to the dump or to the field.
  window.keysToCommands = {{kKeyTab, Command::Tab}, {kKeyF3, Command::Open}};
  host.CreateField(300, Rect{10, 300, 60, 24}, FontKind::Oem, "S8");
  host.SetFocus(Focus{Focus::Dump, 0});
  QWidget* dump = host.frame()->dump();
  QTest::keyClick(dump, Qt::Key_F3);
  QTest::keyClick(dump, Qt::Key_Tab);
  QTest::keyClick(dump, Qt::Key_A);
  QTest::keyClick(dump, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(dump, Qt::Key_Q, Qt::AltModifier);  // in no table, not a character for the dump
  EXPECT_EQ(window.commands, (std::vector<Command>{Command::Open, Command::Tab}));
  // Ctrl+X arrives as the control character, the letter's code with only its low five bits kept:
  // 0x58 becomes 0x18. F3, Tab and Alt+Q add nothing.
  EXPECT_EQ(window.chars, (std::vector<int>{'a', 0x18}));
  EXPECT_EQ(host.GetFocus(), (Focus{Focus::Dump, 0})) << "Tab moves the focus only when the program says";

  // Alt alone leaves the menu bar alone.
  QTest::keyClick(dump, Qt::Key_Alt);
  // No menu title may be active after the Alt key alone, or the next key would go to the menu.
  EXPECT_EQ(host.frame()->menuBar()->activeAction(), nullptr);

  // In a field, keys that no table takes edit the field's text.
  host.SetFocus(Focus{Focus::Field, 300});
  EXPECT_EQ(host.GetFocus(), (Focus{Focus::Field, 300}));
  auto* field = host.frame()->Field(300);
  QTest::keyClicks(field, "12");
  // Puts the cursor between the 1 and the 2, so the 3 typed next makes "132". This shows that the
  // arrow key reached the field as an editing key.
  QTest::keyClick(field, Qt::Key_Left);
  QTest::keyClick(field, Qt::Key_3);
  EXPECT_EQ(host.GetFieldText(300), "132");
  EXPECT_EQ(window.chars.size(), 2u) << "typing into a field is not typing into the dump";
  QTest::keyClick(field, Qt::Key_Tab);
  // The tables come first in a field as well, so Tab is a command there too.
  EXPECT_EQ(window.commands.back(), Command::Tab);
}

TEST(QtKeys, KeyEventsBecomeTheProgramsKeyPresses) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    // The expected result: a virtual key of 0 means none, and a character of -1 means that the
    // press types nothing.
    int virtualKey, character;
    bool ctrl, alt, shift;
  } cases[] = {
      {Qt::Key_H, Qt::AltModifier, "h", 'H', 'h', false, true, false},
      {Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier, "H", 'H', 'H', false, true, true},
      {Qt::Key_H, Qt::AltModifier, "", 'H', 'h', false, true, false},
      {Qt::Key_3, Qt::AltModifier, "3", '3', '3', false, true, false},
      {Qt::Key_NumberSign, Qt::AltModifier | Qt::ShiftModifier, "#", 0, '#', false, true, true},
      {Qt::Key_Minus, Qt::AltModifier, "", 0, '-', false, true, false},
      {Qt::Key_X, Qt::ControlModifier, "\x18", 'X', 0x18, true, false, false},
      {Qt::Key_H, Qt::ControlModifier, "", 'H', 0x08, true, false, false},
      {Qt::Key_Home, Qt::ControlModifier, "", kKeyHome, -1, true, false, false},
      {Qt::Key_Return, Qt::NoModifier, "\r", kKeyEnter, 0x0D, false, false, false},
      {Qt::Key_Enter, Qt::KeypadModifier, "", kKeyEnter, 0x0D, false, false, false},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", kKeyDelete, -1, false, false, false},
      {Qt::Key_Delete, Qt::AltModifier, "", kKeyDelete, -1, false, true, false},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", kKeyTab, 0x09, false, false, true},
      {Qt::Key_F3, Qt::AltModifier, "", kKeyF3, -1, false, true, false},
      {Qt::Key_Left, Qt::NoModifier, "", kKeyLeft, -1, false, false, false},
      {Qt::Key_A, Qt::NoModifier, "a", 'A', 'a', false, false, false},
      {Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"), 0, 0xE9, false, false, false},
      {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("€"), 0, 0x80, false, false, false},
      {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("ж"), 0, -1, false, false, false},
  };
  for (const Case& c : cases) {
    // Where the event has no text, the character comes from the key: Alt+H gives 'h' and Ctrl+H
    // gives 0x48 & 0x1F = 0x08. Delete types nothing even when Qt supplies 0x7F as its text. Other
    // text goes through code page 1252, so the euro sign becomes 0x80 and a Cyrillic letter, which
    // the page lacks, gives -1.
    KeyPress k = TranslateQtKey(c.key, c.mods, c.text);
    // Names the key and its text in a failure message, since all cases share the checks below.
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString() + " text " + c.text.toStdString());
    EXPECT_EQ(k.virtualKey, c.virtualKey);
    EXPECT_EQ(k.character, c.character);
    EXPECT_EQ(k.ctrl, c.ctrl);
    EXPECT_EQ(k.alt, c.alt);
    EXPECT_EQ(k.shift, c.shift);
  }
}

// The height in device pixels of the ink of a digit drawn with the font on an image of the pixel ratio.
int InkHeight(const QFont& font, qreal ratio) {
  QImage image(QSize(64, 64) * ratio, QImage::Format_RGB32);
  // With the ratio set, the painter works in logical units while the pixels are read in device
  // units: the point 4,40 lies at 8,80 on an image of ratio 2.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  {
    // The painter has to be finished before the pixels are read, hence the inner scope.
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(QPoint(4, 40), QStringLiteral("8"));
  }
  // Start values that any ink pixel replaces. If nothing was drawn, the result is negative, 64 -
  // 128 = -64 at ratio 1, and fails the comparisons of the caller.
  int top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        // Only pixels darker than middle grey get here, so the faint edges of smoothed glyphs do
        // not add to the height.
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  return bottom - top + 1;
}

TEST(QtFonts, OnAScaledScreenTheFieldDigitsScaleAsTheDumpDoes) {
  const ScreenFace& face = ScreenFace::Of(FontKind::Oem);
  EXPECT_EQ(face.WidgetFont(1.0), face.font()) << "an unscaled screen keeps the face itself";
  // The dump's image is scaled as a whole: its digits are twice as tall on a screen of ratio 2.
  const int dump = 2 * InkHeight(face.font(), 1.0);
  const QFont field = face.WidgetFont(2.0);
  const int shown = InkHeight(field, 2.0);
  // The height may differ from the dump's by a fifth downwards and three tenths upwards: a digit
  // of 10 pixels makes 20 in the dump, and the field may then show 16 to 26.
  EXPECT_GE(shown, dump * 8 / 10) << "digits as tall as the dump's, not a small bitmap strike";
  EXPECT_LE(shown, dump * 13 / 10);
  const qreal advance = QFontMetricsF(field).horizontalAdvance(QLatin1Char('0'));
  // Both widths are in logical units, so the ratio drops out: for a cell 8 wide the advance has to
  // lie between 6 and 8.
  EXPECT_LE(advance, face.metrics().averageCharWidth) << "a field holds as many digits as before";
  EXPECT_GE(advance, face.metrics().averageCharWidth * 0.75) << "and they are not spread apart";
}

TEST(QtFileDialogs, SaveDialogStartsInTheFolderOfTheFileChosenLastTime) {
  QtHost host;
  QTemporaryDir folder;
  const std::string chosen = (folder.path() + "/dump.txt").toStdString();
  std::ofstream(chosen) << "old";
  QString shownFolder, shownName = QStringLiteral("unset");
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
    shownFolder = dialog->directory().absolutePath();
    // value(0) gives an empty string when the dialog has no file selected, so an empty list needs
    // no test of its own.
    shownName = dialog->selectedFiles().value(0);
    dialog->reject();
  });
  // The second value is the proposed name, empty here, and the third is the file chosen last time.
  // Rejecting the dialog has to give no choice at all.
  EXPECT_FALSE(host.ChooseSaveFile({"Tabulon Print Save File", "", chosen, true}));
  EXPECT_EQ(shownFolder, QDir(folder.path()).absolutePath());
  EXPECT_FALSE(shownName.endsWith(QStringLiteral("dump.txt"))) << "the name field starts empty";
}

// Names whose bytes are not UTF-8 reach the dialog as text with U+FFFD in place of those bytes; what
// the dialog gives back is the file's own bytes wherever the user did not change the name.
// What the dialog's Open or Save button does.
void Accept(QFileDialog* dialog) {
  // QFileDialog's own accept is protected, but QDialog's is public and virtual, so the call
  // through the base class still runs the file dialog's version with its checks.
  static_cast<QDialog*>(dialog)->accept();
}

TEST(QtFileDialogs, ANameThatIsNotUtf8KeepsItsBytes) {
  QtHost host;
  QTemporaryDir folder;
  const std::string base = QFile::encodeName(folder.path()).toStdString();
  // The bytes 0xFF and 0xFE never occur in UTF-8, so this name cannot survive a plain conversion
  // to text and back.
  const std::string odd = base + "/\xff\xfe-x.bin";
  std::ofstream(odd) << "old";
  ::mkdir((base + "/\xfe-folder").c_str(), 0700);
  // A sorted list of what is in the folder; a directory iterator promises no order. Taken before
  // and after, it shows whether any dialog left a file behind.
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(base)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> before = names();

  // Save As with the name it proposes: the same file, after the question about replacing it.
  QString asked;
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
    // Set up from inside the file dialog's callback and before Accept, because Accept opens the
    // question and does not return until that is answered.
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
      asked = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    Accept(dialog);
  });
  std::optional<FileChoice> choice = host.ChooseSaveFile({"Tabulon Save File", odd, "", true});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, odd);
  EXPECT_EQ(choice->name, "\xff\xfe-x.bin");
  // The question shows each odd byte as a letter of its own, 0xFF as U+00FF and 0xFE as U+00FE, so
  // the user can tell such names apart.
  EXPECT_EQ(asked, QString::fromUtf8("\xc3\xbf\xc3\xbe-x.bin already exists.\nDo you want to replace it?"));

  // No to that question leaves the dialog open.
  bool stillOpen = false;
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
    // The dialog pointer is captured by value, since it is a parameter of the outer callback and
    // the timer below still needs it later.
    WhenModalShows<QMessageBox>([&, dialog](QMessageBox* box) {
      box->button(QMessageBox::No)->click();
      // The look at the dialog waits 50 ms, so that the question can close and Accept can return
      // first. The dialog is then rejected, because nothing else would end it.
      QTimer::singleShot(50, dialog, [&, dialog] {
        stillOpen = dialog->isVisible();
        dialog->reject();
      });
    });
    Accept(dialog);
  });
  EXPECT_FALSE(host.ChooseSaveFile({"Tabulon Save File", odd, "", true}));
  EXPECT_TRUE(stillOpen);

  // A proposed name that is not there yet.
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) { Accept(dialog); });
  // This file does not exist, so no answer to a question about replacing it is prepared.
  choice = host.ChooseSaveFile({"Tabulon Save File", base + "/\xfd-new.bin", "", true});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, base + "/\xfd-new.bin");

  // In a folder whose name is not UTF-8: the proposed path as it was, and a name changed there stays
  // in that folder.
  const std::string oddFolder = base + "/\xfe-folder";
  QString field;
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
    field = dialog->findChild<QLineEdit*>()->text();
    Accept(dialog);
  });
  choice = host.ChooseSaveFile({"Tabulon Save File", oddFolder + "/old.bin", "", true});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, oddFolder + "/old.bin");
  // Only the end of the field is compared: the odd byte of the folder name cannot appear there as
  // itself.
  EXPECT_TRUE(field.endsWith(QStringLiteral("-folder/old.bin"))) << field.toStdString();
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    // Changes the last part of the shown path only, as a user would. The folder part still holds
    // the replacement text and has to be turned back into the folder's real bytes.
    edit->setText(edit->text().replace(QStringLiteral("old.bin"), QStringLiteral("typed.bin")));
    Accept(dialog);
  });
  choice = host.ChooseSaveFile({"Tabulon Save File", oddFolder + "/old.bin", "", true});
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, oddFolder + "/typed.bin");

  // Open: the file chosen as the dialog lists it.
  WhenModalShows<QFileDialog>([&](QFileDialog* dialog) {
    dialog->setDirectory(folder.path());
    // decodeName gives the name in the form in which Qt lists it, so the selection goes through
    // the same lossy text that a user would click on.
    dialog->selectFile(QFile::decodeName(QByteArray("\xff\xfe-x.bin")));
    Accept(dialog);
  });
  choice = host.ChooseOpenFile("Tabulon Open File");
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, odd);
  EXPECT_EQ(names(), before) << "no file named with U+FFFD was made";
}

TEST(QtMessageBox, AnswersAndTexts) {
  QtHost host;
  struct Case {
    MessageButtons buttons;
    MessageIcon icon;
    QMessageBox::StandardButton click;  // NoButton: Escape
    int answer;
    QMessageBox::Icon shownIcon;
  } cases[] = {
      {MessageButtons::Ok, MessageIcon::Warning, QMessageBox::Ok, kAnswerOk, QMessageBox::Warning},
      {MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Yes, kAnswerYes, QMessageBox::Question},
      {MessageButtons::YesNo, MessageIcon::Question, QMessageBox::NoButton, kAnswerNo, QMessageBox::Question},
      {MessageButtons::YesNoCancel, MessageIcon::Question, QMessageBox::No, kAnswerNo, QMessageBox::Question},
      {MessageButtons::YesNoCancel, MessageIcon::Question, QMessageBox::NoButton, kAnswerCancel, QMessageBox::Question},
      {MessageButtons::Ok, MessageIcon::Error, QMessageBox::NoButton, kAnswerOk, QMessageBox::Critical},
      {MessageButtons::Ok, MessageIcon::None, QMessageBox::Ok, kAnswerOk, QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      // The number of buttons is enough here, because the answers already show which ones they
      // are.
      buttons = static_cast<int>(box->buttons().size());
      if (c.click == QMessageBox::NoButton)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->button(c.click)->click();
    });
    // The text has markup characters and the byte 0xB7: the box must show "<b>" as typed and turn
    // the byte into a middle dot.
    int answer = host.MessageBox("File /tmp/a <b>.bin has been modified!\nDo you wish to save?\xB7", "Tabulon Close",
                                 MessageBoxStyle{c.icon, c.buttons, false});
    // Escape gives the mildest answer that the box offers: Cancel if it has one, otherwise No, and
    // OK where that is the only button.
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(caption, QStringLiteral("Tabulon Close"));
    EXPECT_EQ(text, QString::fromUtf8("File /tmp/a <b>.bin has been modified!\nDo you wish to save?·"));
    EXPECT_EQ(icon, c.shownIcon);
    EXPECT_EQ(buttons, c.buttons == MessageButtons::Ok ? 1 : c.buttons == MessageButtons::YesNo ? 2 : 3);
  }
}

// A short text does not cut a long caption: the box is wider than the caption's text.
TEST(QtMessageBox, IsWideEnoughForItsWholeCaption) {
  QtHost host;
  for (const char* caption : {"Tabulon Close (Windows Exit)", "Tabulon"}) {
    int width = 0, captionWidth = 0;
    WhenModalShows<QMessageBox>([&](QMessageBox* box) {
      width = box->width();
      // Measured with the font registered for sub-window title bars. The box's text is a single
      // "x", so the width has to come from the caption.
      captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
      box->button(QMessageBox::Ok)->click();
    });
    host.MessageBox("x", caption, MessageBoxStyle{MessageIcon::None, MessageButtons::Ok, false});
    EXPECT_GT(width, captionWidth + 60) << caption;
  }
}

TEST(QtClipboard, OnlyTheProgramsOwnFormatTravelsAndAnotherInstanceReadsIt) {
  QtHost first, second;
  int format = first.RegisterClipboardFormat("Tabulon");
  // Registering a name again gives the same number.
  EXPECT_EQ(first.RegisterClipboardFormat("Tabulon"), format);
  // The zeros in the middle and the 0xFF at the end show that the record travels by its length,
  // neither cut at a zero nor converted as text.
  Bytes record{3, 0, 0, 0, 'a', 0, 0xFF};
  ASSERT_TRUE(first.SetClipboardData(format, record));
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  // Exactly one format is offered, so other programs find no text to paste.
  EXPECT_EQ(mime->formats(), QStringList{QStringLiteral("application/x-tabulon")});
  EXPECT_FALSE(mime->hasText());

  // The second host registers the name for itself, as another instance would; it never uses the
  // first host's number.
  int other = second.RegisterClipboardFormat("Tabulon");
  EXPECT_TRUE(second.ClipboardHasFormat(other));
  EXPECT_EQ(second.GetClipboardData(other), record);

  // Replaces the clipboard with text that looks like a record in hex; it must not be taken for
  // one.
  QGuiApplication::clipboard()->setText(QStringLiteral("03000000616200"));
  EXPECT_FALSE(second.ClipboardHasFormat(other)) << "text is not our format";
  EXPECT_EQ(second.GetClipboardData(other), std::nullopt);
}

// Sets or, for a null value, unsets an environment variable until the end of the scope, then puts
// back what was there, including that it was not set. Overrides of one variable have to end in the
// reverse order of their start, which nested scopes give.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvironmentOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // The pointer is kept and the name is not copied, so it has to outlive the object; string
  // literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(QtSettingsPath, ConfigFolderOfTheDesktop) {
  QTemporaryDir dir;
  std::string home = dir.filePath("home").toStdString();
  EnvironmentOverride homeOverride("HOME", home.c_str());
  QtHost host;
  {
    std::string xdg = dir.filePath("config").toStdString();
    EnvironmentOverride x("XDG_CONFIG_HOME", xdg.c_str());
    // The host was built before the override, so the path has to be worked out from the
    // environment at each call.
    EXPECT_EQ(host.SettingsPath(), xdg + "/Tabulon.ini");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(xdg)).isDir()) << "the folder exists for the write at close";
  }
  // Unset, empty and relative values all count as no setting, and the path falls back to .config
  // under HOME.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    EnvironmentOverride x("XDG_CONFIG_HOME", xdg);
    EXPECT_EQ(host.SettingsPath(), home + "/.config/Tabulon.ini");
  }
}

TEST(QtPorts, NamesMapToDevicesAndOnlyCharacterDevicesOpen) {
  QTemporaryDir dir;
  std::string settings = dir.filePath("Tabulon.ini").toStdString();
  std::string regular = dir.filePath("plain.txt").toStdString();
  std::ofstream(regular) << "keep";
  // The section covers spaces around the equals sign, a name in lower case, a plain file and a
  // relative path, so that the lookup and the opening can be checked apart.
  std::ofstream(settings) << "[Settings]\nBase=0\n[Ports]\nCOM1 = /dev/null\nlpt2=" << regular << "\nCOM3=dev/null\n";
  struct Case {
    const char* name;
    std::optional<std::string> path;
  } cases[] = {
      {"LPT1", "/dev/lp0"},  {"LPT3", "/dev/lp2"}, {"COM2", "/dev/ttyS1"},      {"com4", "/dev/ttyS3"},
      {"COM1", "/dev/null"}, {"LPT2", regular},    {"COM3", "dev/null"},        {"LPT4", std::nullopt},
      {"PRN", std::nullopt}, {"", std::nullopt},   {"/dev/null", std::nullopt},
  };
  // Without an entry the device number is one less than the port number: LPT1 is lp0 and COM2 is
  // ttyS1. An entry wins over that and is returned as written, even if it cannot be opened; LPT4
  // and PRN have no device.
  for (const Case& c : cases) EXPECT_EQ(PortDevicePath(c.name, settings), c.path) << c.name;

  auto port = OpenPortDevice("/dev/null");
  ASSERT_NE(port, nullptr);
  const std::uint8_t bytes[] = {1, 2, 10, 13, 0};
  EXPECT_EQ(port->Write(bytes, sizeof bytes), sizeof bytes);

  EXPECT_EQ(OpenPortDevice(regular), nullptr) << "a plain file is no port";
  // The four bytes of "keep" are still there, so the attempt did not truncate the file before
  // finding out what it was.
  EXPECT_EQ(QFile(QString::fromStdString(regular)).size(), 4) << "and it is left as it was";
  std::string missing = dir.filePath("ttyNone").toStdString();
  EXPECT_EQ(OpenPortDevice(missing), nullptr);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing))) << "opening never creates a file";
  EXPECT_EQ(OpenPortDevice("dev/null"), nullptr) << "a relative path is refused";
}

TEST(QtPorts, ASerialLineSendsTheBytesAsTheyAreAndIsLeftAsItWasFound) {
  // A pseudo-terminal pair stands in for the serial line: the port opens one end and the test
  // reads the other. O_NOCTTY keeps it from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // The other end cannot be opened until it has been granted and unlocked.
  ASSERT_EQ(unlockpt(master), 0);
  // Copied into a string, because ptsname returns a buffer that its next call overwrites.
  const std::string line = ptsname(master);
  int watcher = ::open(line.c_str(), O_RDWR | O_NOCTTY);  // keeps the line open to read its settings
  ASSERT_GE(watcher, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(watcher, &before), 0);
  ASSERT_TRUE(before.c_oflag & OPOST) << "a new terminal line translates newlines";
  {
    auto port = OpenPortDevice(line);
    ASSERT_NE(port, nullptr);
    // The newline is the byte to watch: with the terminal's usual output processing it would come
    // out as a carriage return and a newline.
    const std::uint8_t bytes[] = {'a', '\n', 'b'};
    EXPECT_EQ(port->Write(bytes, sizeof bytes), sizeof bytes);
    char got[8] = {};
    ssize_t n = ::read(master, got, sizeof got);
    // A failed read gives n below zero and is compared as an empty string, so it fails here
    // instead of reading past the buffer.
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0u), "a\nb") << "no CR added";
  }
  termios after{};
  // Read after the inner scope has destroyed the port, since that is when the settings go back.
  ASSERT_EQ(tcgetattr(watcher, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag) << "the output processing is put back";
  ::close(watcher);
  ::close(master);
}

TEST(QtPorts, AHeldLineTakesNothingWithoutSpinningGoesOnWhenReadAndAGoneOneFails) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  auto port = OpenPortDevice(ptsname(master));
  ASSERT_NE(port, nullptr);
  // Nobody reads the line: it fills up and then takes nothing, at once and without an error.
  const std::vector<std::uint8_t> block(4096, 'x');
  std::size_t sent = 0;
  std::optional<std::size_t> n;
  // The bound keeps a line that never fills from running forever: at most 1024 blocks of 4096
  // bytes, 4 MiB.
  for (int i = 0; i < 1024; ++i) {
    n = port->Write(block.data(), block.size());
    // An empty result is an error and zero means that the line is full. Both stop the loop, and
    // the assertion after it tells them apart.
    if (!n || *n == 0) break;
    sent += *n;
  }
  ASSERT_EQ(n, std::optional<std::size_t>(0)) << "a held line takes nothing but is no error";
  QElapsedTimer clock;
  clock.start();
  port->WaitWritable(200);
  // A wait of 200 ms may be measured a little short, so 150 is accepted; a call that returned at
  // once would still fail.
  EXPECT_GE(clock.elapsed(), 150) << "the wait sleeps while the line is held";
  // The reader drains what was sent: the line takes bytes again.
  std::vector<char> got(65536);
  std::size_t read = 0;
  // A read gives whatever is ready, often less than asked, so the pieces are added up. The
  // assertion ends the test on an error, which would otherwise repeat forever.
  while (read < sent) {
    ssize_t r = ::read(master, got.data(), got.size());
    ASSERT_GT(r, 0);
    read += static_cast<std::size_t>(r);
  }
  EXPECT_EQ(read, sent);
  n = port->Write(block.data(), 10);
  EXPECT_EQ(n, std::optional<std::size_t>(10));
  ::close(master);
  // With the reading end closed the write has to give nullopt and not 0, which would look like a
  // line that is only held.
  EXPECT_EQ(port->Write(block.data(), 10), std::nullopt) << "a line whose other end is gone is a write error";
}

TEST_F(QtHostWindow, HelpWindowShowsTheTextAndClosesWithTheMainWindow) {
  host.ShowHelp("Tabulon help\n\nKeys: <F2> saves.");
  QWidget* help = host.frame()->helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), QStringLiteral("Tabulon Help"));
  auto* browser = help->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isReadOnly());
  // "<F2>" must appear as typed; read as markup it would vanish from the text.
  EXPECT_EQ(browser->toPlainText(), QStringLiteral("Tabulon help\n\nKeys: <F2> saves."));
  host.CloseHelp();
  EXPECT_FALSE(help->isVisible());
  host.ShowHelp("again");
  // Posted, so the window closes only in Settle: OnClose agrees, and OnDestroy then posts the quit
  // that the loop below finds waiting.
  host.PostClose();
  Settle();
  EXPECT_FALSE(host.HasMainWindow());
  EXPECT_FALSE(help->isVisible());
  EXPECT_TRUE(host.QuitPosted());
  EXPECT_EQ(host.RunMessageLoop(), 0) << "the quit met while pumping ends the loop at once";
}

TEST_F(QtHostWindow, ADropOpensItsFirstLocalFileOnly) {
  host.CreateField(300, Rect{10, 300, 60, 24}, FontKind::Oem, "S8");
  struct Case {
    QStringList urls;
    std::optional<std::string> opened;
  } cases[] = {
      {{"file:///tmp/a b.bin"}, "/tmp/a b.bin"},
      // A name that is not UTF-8 keeps its bytes; one that is stays as it is.
      {{"file:///tmp/%FF%FE-x.bin"}, "/tmp/\xff\xfe-x.bin"},
      {{"file:///tmp/caf%C3%A9%20%25.bin"}, "/tmp/caf\xc3\xa9 %.bin"},
      {{"https://example.org/x.bin", "file:///tmp/first", "file:///tmp/second"}, "/tmp/first"},
      {{"https://example.org/x.bin", "ftp://example.org/y"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urls.join(QLatin1Char(' ')).toStdString());
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& u : c.urls) urls << QUrl(u);
    mime.setUrls(urls);
    // Text that looks like a path is still no file, so this drop has to be refused.
    if (c.urls.isEmpty()) mime.setText(QStringLiteral("/tmp/plain text"));
    // Dropped on a value field: the window opens it, the field takes no text.
    QWidget* target = host.frame()->Field(300);
    // The events are sent to the frame, so the middle of the field is converted to the frame's
    // coordinates.
    QPoint at = target->mapTo(host.frame(), target->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host.frame(), &enter);
    // The enter event is accepted only when a local file is among the addresses; web and FTP
    // addresses alone are turned away before the drop.
    EXPECT_EQ(enter.isAccepted(), c.opened.has_value());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(host.frame(), &drop);
    EXPECT_TRUE(window.drops.empty()) << "opened once the drop has returned";
    Settle();
    // Later local files are ignored: of "first" and "second" only the first arrives, although a
    // web address stands before it.
    EXPECT_EQ(window.drops, c.opened ? std::vector<std::string>{*c.opened} : std::vector<std::string>{});
    EXPECT_EQ(host.GetFieldText(300), "");
    window.drops.clear();
  }
  EXPECT_FALSE(host.frame()->Field(300)->acceptDrops());
}

TEST_F(QtHostWindow, FieldsAndTheDumpHaveAccessibleNames) {
  const char* labels[] = {"S8", "U8", "S16", "U16", "S32", "U32", "FP32", "FP64"};
  for (int i = 0; i < 8; ++i) {
    // The ids go up in steps of four, from 300 for S8 to 328 for FP64, and the label passed here
    // is what has to come back as the accessible name.
    host.CreateField(300 + 4 * i, Rect{10 + 40 * i, 300, 36, 24}, FontKind::Oem, labels[i]);
    EXPECT_EQ(host.frame()->Field(300 + 4 * i)->accessibleName().toStdString(), labels[i]);
  }
  EXPECT_EQ(host.frame()->dump()->accessibleName(), QStringLiteral("Dump"));
}

TEST_F(QtHostWindow, ProgressBoxIsModelessOverTheWindowAndStopsOnItsButtonOrItsCloseBox) {
  // Two rounds, the Stop button first and the close box second; both have to end in the same
  // stopped state.
  for (bool closeBox : {false, true}) {
    auto box = host.ShowProgress("Tabulon SendPort", "Sending to COM1\n0 of 10 bytes sent", false);
    Settle();
    auto* dialog = host.frame()->findChild<QDialog*>(QStringLiteral("progressBox"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the main window stays usable";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tabulon SendPort"));
    box->SetText("Sending to COM1\n4 of 10 bytes sent");
    auto* label = dialog->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Sending to COM1\n4 of 10 bytes sent"));
    EXPECT_FALSE(box->Stopped());
    if (closeBox) {
      dialog->close();
    } else {
      auto* stop = dialog->findChild<QPushButton*>();
      ASSERT_NE(stop, nullptr);
      EXPECT_EQ(stop->text(), QStringLiteral("Stop"));
      QTest::mouseClick(stop, Qt::LeftButton);
    }
    EXPECT_TRUE(box->Stopped());
    // A QPointer turns null when its object is deleted, so it shows that releasing the handle
    // destroyed the dialog and did not only hide it.
    QPointer<QDialog> gone = dialog;
    box.reset();
    EXPECT_TRUE(gone.isNull()) << "the box goes with its owner's handle";
  }
}

TEST_F(QtHostWindow, TheCancelBoxBarFollowsCountsOfAnySizeAndSaysCancelling) {
  auto box =
      host.ShowProgress("Tabulon Export ASCII", "Exporting to a.txt\n0 of 10 values", true, ProgressButton::Cancel);
  Settle();
  auto* dialog = host.frame()->findChild<QDialog*>(QStringLiteral("progressBox"));
  ASSERT_NE(dialog, nullptr);
  auto* bar = dialog->findChild<QProgressBar*>();
  auto* button = dialog->findChild<QPushButton*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(host.frame()->held()) << "the window is held while the box is open";
  // Counts past 32 bits, and a product past 64 bits: the bar still stands at the same share.
  const std::uint64_t total = std::uint64_t{3} << 60;
  // The total fits in 64 bits, but half of it times a bar length of 100 does not, so multiplying
  // before dividing would wrap around. The bar must still stand exactly at the middle.
  box->SetBar(total / 2, total);
  EXPECT_EQ(bar->value() * 2, bar->maximum());
  box->SetBar(total, total);
  EXPECT_EQ(bar->value(), bar->maximum());
  box->SetBar(5, 0);
  // Qt draws a bar whose minimum and maximum are both 0 as a busy indicator.
  EXPECT_EQ(bar->maximum(), 0) << "an unknown total: a bar without a measure";
  // Escape presses Cancel; the box stays, saying so, until the work has stopped.
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(box->Stopped());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("Cancelling..."));
  EXPECT_FALSE(button->isEnabled());
  // A worker may still report a count after Cancel; it must not replace the message.
  box->SetText("Exporting to a.txt\n6 of 10 values");
  EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("Cancelling...")) << "the count no longer moves";
  box.reset();
  // Releasing the handle gives the main window back, not the press on Cancel.
  EXPECT_FALSE(host.frame()->held());
}

// A PDF file standing in for the printer: a finished print leaves it, a withdrawn one leaves nothing.
TEST(QtPrinter, AWithdrawnPrintLeavesNoFileInPlaceOfThePrinter) {
  QTemporaryDir dir;
  for (bool withdrawn : {false, true}) {
    const QString file = dir.filePath(withdrawn ? QStringLiteral("withdrawn.pdf") : QStringLiteral("printed.pdf"));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    // The device takes over the printer, which cannot be used through the local pointer
    // afterwards.
    QtPrinterDevice device(std::move(printer));
    device.StartDocument("Tabulon Print");
    device.StartPage();
    device.Text(100, 100, "00000000   41424344");
    device.EndPage();
    device.StartPage();
    // The second page is left open on purpose of the check: both ways of finishing are called in
    // the middle of a page.
    device.Text(100, 100, "Page 2");
    if (withdrawn)
      device.AbortDocument();
    else
      device.EndDocument();
    // The finished print leaves its PDF file and the withdrawn one leaves none, although a whole
    // page had been sent.
    EXPECT_EQ(QFile::exists(file), !withdrawn) << file.toStdString();
  }
}

TEST_F(QtHostWindow, WaitCursorIsShownAndRestored) {
  host.SetWaitCursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  host.SetWaitCursor(false);
  // Qt keeps override cursors on a stack, so null here means that one call with false undid
  // everything the call with true had put there.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tabulon::qt
