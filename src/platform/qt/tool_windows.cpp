// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/tool_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tabulon::qt {

namespace {

// Draws and drives two tool windows: a byte map, with a histogram of byte values above an entropy
// strip and its legend, and a modal dialog that lists hash values. The byte map window keeps a
// copy of the latest picture, which its three views read when they paint. Mouse, resize and timer
// events travel the other way, to a ByteMapProcedure, until Detach clears the pointer; callers
// therefore test it before each use. The hashes dialog lives within one function call and asks its
// procedure again whenever the expected value changes.
QColor ToQColor(Color c) {
  return QColor(c.r, c.g, c.b);
}

// A colour between the palette's text and its base: axes and grid lines that read on either style.
QColor Faint(const QPalette& palette, int percent) {
  QColor text = palette.color(QPalette::Text);
  QColor base = palette.color(QPalette::Base);
  // The percentage is the share of the text colour. At 15, black text on a white base gives (0 *
  // 15 + 255 * 85) / 100 = 216, a light grey; white on black gives 38, a dark one.
  auto mix = [percent](int a, int b) { return (a * percent + b * (100 - percent)) / 100; };
  return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()), mix(text.blue(), base.blue()));
}

// Keeps axis labels short enough for the left margin. Division cuts off rather than rounds: 9,999
// stays in full, 10,999 becomes 10k, 9,999,999 becomes 9999k and 12,900,000 becomes 12M.
QString CountText(std::uint64_t count) {
  if (count >= 10'000'000) return QStringLiteral("%1M").arg(count / 1'000'000);
  if (count >= 10'000) return QStringLiteral("%1k").arg(count / 1'000);
  return QString::number(count);
}

}  // namespace

// --- The byte map window ----------------------------------------------------------------------------

ByteMapWindow::ByteMapWindow(QWidget* beside, ByteMapProcedure& procedure)
    : QWidget(nullptr, Qt::Window), beside_(beside), procedure_(&procedure) {
  setObjectName(QStringLiteral("byteMap"));
  setWindowTitle(QStringLiteral("Tabulon Byte Map"));
  // Closing only hides the window. It has no parent widget either, so nothing in Qt's object tree
  // deletes it; beside_ serves placement and focus only.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(4);

  auto* top = new QHBoxLayout();
  histogramCaption_ = new QLabel(this);
  histogramCaption_->setObjectName(QStringLiteral("histogramCaption"));
  QFont bold = histogramCaption_->font();
  bold.setBold(true);
  histogramCaption_->setFont(bold);
  logScale_ = new QCheckBox(QStringLiteral("&Logarithmic scale"), this);
  logScale_->setObjectName(QStringLiteral("logScale"));
  top->addWidget(histogramCaption_, 1);
  top->addWidget(logScale_);
  layout->addLayout(top);

  histogram_ = new HistogramView(*this);
  // The stretch factor gives the histogram the spare height; the strip and the legend have fixed
  // heights.
  layout->addWidget(histogram_, 1);
  hover_ = new QLabel(this);
  hover_->setObjectName(QStringLiteral("hover"));
  hover_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(hover_);

  stripCaption_ = new QLabel(this);
  stripCaption_->setObjectName(QStringLiteral("stripCaption"));
  stripCaption_->setFont(bold);
  layout->addSpacing(6);
  layout->addWidget(stripCaption_);
  strip_ = new EntropyStrip(*this);
  layout->addWidget(strip_);
  legend_ = new EntropyLegend(*this);
  layout->addWidget(legend_);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  layout->addWidget(status_);

  // A repaint is enough, because the histogram's paintEvent reads the check box anew each time and
  // the counts stay the same.
  connect(logScale_, &QCheckBox::toggled, histogram_, qOverload<>(&QWidget::update));
  // The computation runs in slices whenever the event queue is empty, so the windows stay usable.
  work_.setInterval(0);
  connect(&work_, &QTimer::timeout, this, &ByteMapWindow::Work);
  resize(680, 460);
  ShowHover({});
}

ByteMapWindow::~ByteMapWindow() = default;

void ByteMapWindow::Show() {
  // Placed once only, so a later Show leaves the window where the user has moved it.
  if (!placed_ && beside_) {
    // To the right of the main window, or to its left where the screen has no room on the right.
    placed_ = true;
    const QRect main = beside_->frameGeometry();
    QRect room = beside_->screen() ? beside_->screen()->availableGeometry() : QRect();
    int x = main.right() + 8;
    // With a screen from 0 to 1919, a main window from 900 to 1499 and a width of 680, x starts at
    // 1507 and would end at 2187, so the window goes to 900 - 680 - 8 = 212. Were the main
    // window's left edge at 100, the result of -588 would be raised to 0, over the main window.
    if (!room.isNull() && x + width() > room.right()) x = std::max(room.left(), main.left() - width() - 8);
    move(x, main.top());
  }
  // The map is there to be looked at while the user goes on in the main window: it keeps the focus.
  show();
  raise();
  if (beside_) beside_->activateWindow();
  // Showing the window again at an unchanged size may bring no resize event, so the strip's width
  // is reported here too. It comes after show(), when the layout has given the strip its real
  // size.
  if (procedure_) procedure_->OnStripWidth(strip_->Band().width());
}

// Takes a copy, so the caller may change or drop its picture afterwards. The views hold no data of
// their own and have to be told to repaint. An empty status also matters to the histogram, which
// then reads zero counts as a finished result.
void ByteMapWindow::SetPicture(const ByteMapPicture& picture) {
  picture_ = picture;
  histogramCaption_->setText(QString::fromStdString(picture_.histogramCaption));
  stripCaption_->setText(QString::fromStdString(picture_.stripCaption));
  status_->setText(picture_.status.empty() ? QStringLiteral("Click the strip to move the cursor there.")
                                           : QString::fromStdString(picture_.status));
  histogram_->update();
  strip_->update();
  legend_->update();
}

// May be called repeatedly: a running timer is left alone, and after Detach nothing starts.
void ByteMapWindow::RequestWork() {
  if (procedure_ && !work_.isActive()) work_.start();
}

void ByteMapWindow::Work() {
  // OnWork returns true while there is more to do. A RequestWork made from within OnWork doesn't
  // keep the timer alive, since it is still active then and a false result stops it afterwards.
  // The window must still exist when OnWork returns.
  if (!procedure_ || !procedure_->OnWork()) work_.stop();
}

// Cuts the link to the program: the timer stops and later events find a null procedure. The window
// can still paint from its copied picture. Calling it twice does no harm.
void ByteMapWindow::Detach() {
  procedure_ = nullptr;
  work_.stop();
}

bool ByteMapWindow::logarithmic() const {
  return logScale_->isChecked();
}

void ByteMapWindow::ShowHover(const std::string& text) {
  hover_->setText(text.empty() ? QStringLiteral("Teal: control characters, blue: printable ASCII, purple: 80 to FF. "
                                                "Point at a bar or at the strip to read it.")
                               : QString::fromStdString(text));
}

void ByteMapWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // The pointer is saved because Detach clears it. Detaching first means that whatever OnClosed
  // sets off can't call back into the procedure through this window. If the program detached
  // earlier, the window closes without a report.
  ByteMapProcedure* procedure = procedure_;
  Detach();
  // The program lets its side of the window go; the host's CloseByteMap follows from it.
  if (procedure) procedure->OnClosed();
}

// --- The histogram ----------------------------------------------------------------------------------

HistogramView::HistogramView(ByteMapWindow& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("histogram"));
  // Without tracking, Qt sends move events only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  setMinimumSize(300, 140);
}

// The margins hold the labels: 48 pixels on the left for counts, 20 below for byte values. The
// width never falls below 256, so that each value has at least one pixel column.
QRect HistogramView::Plot() const {
  return QRect(48, 6, std::max(width() - 48 - 8, 256), std::max(height() - 6 - 20, 10));
}

// Gives -1 to the left or right of the plot. Height is not looked at, so even a value with no
// visible bar can be pointed at. With the plot at 48 and 624 wide, x = 360 gives 312 * 256 / 624 =
// 128, or 80 hex.
int HistogramView::ValueAt(int x) const {
  const QRect plot = Plot();
  if (x < plot.left() || x > plot.right()) return -1;
  return std::clamp((x - plot.left()) * 256 / plot.width(), 0, 255);
}

void HistogramView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& palette = this->palette();
  p.fillRect(rect(), palette.color(QPalette::Base));
  const QRect plot = Plot();
  const auto& counts = window_.picture().counts;
  const std::uint64_t most = *std::max_element(counts.begin(), counts.end());
  const bool log = window_.logarithmic();
  // Adding 1 keeps the logarithm defined at zero and maps 0 to height 0, while the largest count
  // fills the plot on both scales. With a largest count of 999, a count of 9 reaches a third of
  // the height on the log scale and under one percent on the linear one. The early return avoids
  // dividing by zero.
  auto heightOf = [&](double count) {
    if (most == 0) return 0.0;
    const double share =
        log ? std::log10(1 + count) / std::log10(1 + static_cast<double>(most)) : count / static_cast<double>(most);
    return share * plot.height();
  };

  // Grid: a line at every 0x20 across, and the count axis at a few heights.
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  p.setFont(small);
  const QColor grid = Faint(palette, 15);
  const QColor label = Faint(palette, 70);
  // Runs to 256 to draw a closing line at the right edge; that line is labelled FF, since no byte
  // has the value 100 hex.
  for (int v = 0; v <= 256; v += 32) {
    const int x = plot.left() + v * plot.width() / 256;
    p.setPen(grid);
    p.drawLine(x, plot.top(), x, plot.bottom());
    p.setPen(label);
    const QString text = QStringLiteral("%1").arg(std::min(v, 255), 2, 16, QLatin1Char('0')).toUpper();
    p.drawText(QRect(x - 20, plot.bottom() + 3, 40, 16), Qt::AlignHCenter | Qt::AlignTop, text);
  }
  std::vector<std::uint64_t> ticks;
  if (most > 0) {
    if (log) {
      // From 10 on: 1 would sit on top of 0.
      for (std::uint64_t t = 10; t <= most; t *= 10) ticks.push_back(t);
    } else {
      ticks = {most / 2, most};
    }
  }
  // Zero comes first in either scale and is the only tick when nothing is counted. A largest count
  // of 5,000 on the log scale gives 0, 10, 100 and 1000.
  ticks.insert(ticks.begin(), 0);
  for (std::uint64_t t : ticks) {
    // Uses the same height function as the bars, so grid lines and bars agree on either scale.
    const int y = plot.bottom() - static_cast<int>(std::lround(heightOf(static_cast<double>(t))));
    p.setPen(grid);
    p.drawLine(plot.left(), y, plot.right(), y);
    p.setPen(label);
    p.drawText(QRect(0, y - 8, plot.left() - 5, 16), Qt::AlignRight | Qt::AlignVCenter, CountText(t));
  }

  if (hovered_ >= 0) {
    const int x0 = plot.left() + hovered_ * plot.width() / 256;
    const int x1 = plot.left() + (hovered_ + 1) * plot.width() / 256;
    // Painted before the bars so that the bar stays on top. The full height marks the hovered
    // value even where its bar is too short to see.
    p.fillRect(QRect(x0 - 1, plot.top(), x1 - x0 + 1, plot.height()), Faint(palette, 12));
  }
  // The bars: the control characters, printable ASCII and the upper half in three tones of one hue.
  for (int v = 0; v < 256; ++v) {
    // Both edges are computed from the value, so neighbouring bars meet and the rounding doesn't
    // add up. At a width of 624 the first three bars begin at 0, 2 and 4 and the fourth at 7:
    // widths of 2, 2 and 3 pixels.
    const int x0 = plot.left() + v * plot.width() / 256;
    const int x1 = plot.left() + (v + 1) * plot.width() / 256;
    const int h = static_cast<int>(std::lround(heightOf(static_cast<double>(counts[static_cast<std::size_t>(v)]))));
    // A bar that rounds to nothing is left out. In a plot 300 pixels high with a largest count of
    // 1,000,000, a count of 1,000 comes to 0.3 pixels on the linear scale but about 150 on the log
    // scale.
    if (h <= 0) continue;
    // 7F fails the first test and passes the second, so it takes the colour of the control
    // characters.
    QColor bar = v >= 0x20 && v < 0x7F ? QColor(38, 110, 200) : v < 0x80 ? QColor(30, 150, 150) : QColor(110, 90, 190);
    if (v == hovered_) bar = bar.darker(160);
    // The one-pixel gap between bars appears only from a width of 512, where each value has at
    // least two pixels. The + 1 is there because QRect::bottom() is the last row inside the plot.
    p.fillRect(QRect(x0, plot.bottom() - h + 1, std::max(x1 - x0 - (plot.width() >= 512 ? 1 : 0), 1), h), bar);
  }
  p.setPen(Faint(palette, 45));
  // The axes stand just outside the plot, so that the bar of 00 is not drawn over.
  p.drawLine(plot.left() - 1, plot.bottom() + 1, plot.right(), plot.bottom() + 1);
  p.drawLine(plot.left() - 1, plot.top(), plot.left() - 1, plot.bottom() + 1);
  // All counts at zero can mean no data or no result yet; the status text tells them apart.
  if (most == 0) {
    p.setPen(label);
    p.drawText(plot, Qt::AlignCenter,
               window_.picture().status.empty() ? QStringLiteral("No bytes") : QStringLiteral("Counting..."));
  }
}

void HistogramView::mouseMoveEvent(QMouseEvent* event) {
  const int value = ValueAt(static_cast<int>(event->position().x()));
  // Repaints only when another value is hovered, while the hover text below is asked for on every
  // move.
  if (value != hovered_) {
    hovered_ = value;
    update();
  }
  ByteMapProcedure* procedure = window_.procedure();
  // Outside the plot, or once detached, the empty string brings back the standing hint.
  window_.ShowHover(value >= 0 && procedure ? procedure->HistogramHover(value) : std::string());
}

void HistogramView::leaveEvent(QEvent*) {
  hovered_ = -1;
  update();
  window_.ShowHover({});
}

// --- The entropy strip and its legend -----------------------------------------------------------------

EntropyStrip::EntropyStrip(ByteMapWindow& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("entropyStrip"));
  setMouseTracking(true);
  setMinimumHeight(44);
  setMaximumHeight(44);
  setCursor(Qt::PointingHandCursor);
}

QRect EntropyStrip::Band() const {
  // The nine rows above the band are kept free for the cursor's triangle.
  return QRect(0, 9, width(), height() - 9);
}

void EntropyStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect band = Band();
  const ByteMapPicture& picture = window_.picture();
  p.fillRect(rect(), palette().color(QPalette::Window));
  if (picture.strip.empty()) {
    p.fillRect(band, Faint(palette(), 20));
    p.setPen(Faint(palette(), 70));
    p.drawText(band, Qt::AlignCenter, QStringLiteral("Counting..."));
  } else {
    // Builds an image one pixel high with one pixel per strip entry and lets the painter stretch
    // it over the band. After a resize the old colours are scaled to the new width until another
    // picture arrives.
    QImage line(static_cast<int>(picture.strip.size()), 1, QImage::Format_RGB32);
    for (int x = 0; x < line.width(); ++x)
      line.setPixel(x, 0, ToQColor(picture.strip[static_cast<std::size_t>(x)]).rgb());
    p.drawImage(band, line);
  }
  p.setPen(Faint(palette(), 45));
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
  // adjustment to stay inside the band.
  p.drawRect(band.adjusted(0, 0, -1, -1));
  // A negative cursorPixel means no marker. Otherwise it counts pixels from the band's left edge,
  // in the same terms as the clicks sent to the procedure.
  if (picture.cursorPixel >= 0) {
    // A line through the band with a dark edge, and a triangle above it pointing down.
    const int x = band.left() + picture.cursorPixel;
    p.fillRect(QRect(x - 1, band.top(), 3, band.height()), QColor(0, 0, 0));
    p.fillRect(QRect(x, band.top(), 1, band.height()), QColor(255, 255, 255));
    const QPoint triangle[3] = {QPoint(x - 5, 0), QPoint(x + 5, 0), QPoint(x, band.top() - 1)};
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(220, 30, 30));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPolygon(triangle, 3);
  }
}

void EntropyStrip::resizeEvent(QResizeEvent*) {
  // Strip entries correspond to pixels, so the procedure has to learn the new width to supply a
  // matching picture.
  if (ByteMapProcedure* procedure = window_.procedure()) procedure->OnStripWidth(Band().width());
}

// Only the horizontal position is passed on, so a click beside the triangle above the band counts
// as well.
void EntropyStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (ByteMapProcedure* procedure = window_.procedure())
    procedure->OnStripClick(static_cast<int>(event->position().x()) - Band().left());
}

void EntropyStrip::mouseMoveEvent(QMouseEvent* event) {
  ByteMapProcedure* procedure = window_.procedure();
  // While a button is held, Qt keeps sending moves from outside the widget, so StripHover has to
  // cope with negative positions and ones beyond the width.
  window_.ShowHover(procedure ? procedure->StripHover(static_cast<int>(event->position().x()) - Band().left())
                              : std::string());
}

void EntropyStrip::leaveEvent(QEvent*) {
  window_.ShowHover({});
}

EntropyLegend::EntropyLegend(ByteMapWindow& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("entropyLegend"));
  setMinimumHeight(34);
  setMaximumHeight(34);
}

void EntropyLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const std::vector<Color>& legend = window_.picture().legend;
  if (legend.empty()) return;
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  p.setFont(small);
  const QString unit = QStringLiteral("bits per byte");
  // The unit's text is measured first, and the bar gets what is left, but at least 40 pixels.
  const int unitWidth = p.fontMetrics().horizontalAdvance(unit) + 12;
  const QRect bar(6, 2, std::max(width() - 12 - unitWidth, 40), 10);
  QLinearGradient gradient(bar.topLeft(), bar.topRight());
  // Spreads the colours evenly from end to end: five of them stand at 0, 0.25, 0.5, 0.75 and 1.
  // The ticks below divide the same length into eight, so the entries have to run evenly from 0 to
  // 8 bits.
  for (std::size_t i = 0; i < legend.size(); ++i)
    gradient.setColorAt(static_cast<double>(i) / static_cast<double>(legend.size() - 1), ToQColor(legend[i]));
  p.fillRect(bar, gradient);
  p.setPen(Faint(palette(), 45));
  p.drawRect(bar.adjusted(0, 0, -1, -1));
  p.setPen(Faint(palette(), 75));
  for (int bits = 0; bits <= 8; ++bits) {
    // Uses the width less one so that the last tick falls on the bar's last pixel. A bar 401 wide
    // has ticks 50 pixels apart, the one for 8 at offset 400.
    const int x = bar.left() + bits * (bar.width() - 1) / 8;
    p.drawLine(x, bar.bottom() + 1, x, bar.bottom() + 4);
    p.drawText(QRect(x - 12, bar.bottom() + 4, 24, 16), Qt::AlignHCenter | Qt::AlignTop, QString::number(bits));
  }
  p.drawText(QRect(bar.right() + 10, bar.top() - 3, unitWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, unit);
}

// --- The hashes dialog --------------------------------------------------------------------------------

void RunHashesDialog(QWidget* owner, const HashesReport& report, HashesProcedure& procedure) {
  // Lives on the stack, and the widgets created below become its children and are deleted with it.
  QDialog dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(QStringLiteral("hashes"));
  dialog.setWindowTitle(QString::fromStdString(report.caption));
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  auto* scope = new QLabel(QString::fromStdString(report.scope), &dialog);
  scope->setObjectName(QStringLiteral("scope"));
  layout->addWidget(scope);

  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
  mono.setStyleHint(QFont::Monospace);
  const QFontMetrics monoMetrics(mono);
  // 64 digits a line: SHA-256 on one, SHA-512 on two.
  constexpr int kDigitsPerLine = 64;
  // Measured in the font the values use, plus room for the frame and margins. If a line held fewer
  // than 64 digits, the text would wrap into more lines than the height allows, and with the
  // scroll bars off the end would be hidden.
  const int valueWidth = monoMetrics.horizontalAdvance(QString(kDigitsPerLine, QLatin1Char('0'))) + 12;

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  std::vector<QLabel*> names;
  std::vector<QPlainTextEdit*> values;
  for (std::size_t i = 0; i < report.rows.size(); ++i) {
    const HashRow& row = report.rows[i];
    const int r = static_cast<int>(i);
    auto* name = new QLabel(QString::fromStdString(row.name), &dialog);
    name->setObjectName(QStringLiteral("name%1").arg(r));
    auto* value = new QPlainTextEdit(QString::fromStdString(row.value), &dialog);
    value->setObjectName(QStringLiteral("value%1").arg(r));
    value->setReadOnly(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setFont(mono);
    // A hash has no spaces to break at, so wrapping must be allowed between any two characters.
    value->setWordWrapMode(QTextOption::WrapAnywhere);
    value->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    value->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    value->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rounds up: 64 digits take one line, 65 to 128 take two, and an empty value still gets one.
    const int lines = std::max<int>(1, static_cast<int>((row.value.size() + kDigitsPerLine - 1) / kDigitsPerLine));
    value->setFixedSize(valueWidth, lines * monoMetrics.lineSpacing() + 12);
    auto* copy = new QPushButton(QStringLiteral("Copy"), &dialog);
    copy->setObjectName(QStringLiteral("copy%1").arg(r));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // a Copy button instead of Close.
    copy->setAutoDefault(false);
    const QString text = QString::fromStdString(row.value);
    // The text is captured by value, because the local variable is gone before the button can be
    // clicked.
    QObject::connect(copy, &QPushButton::clicked, &dialog, [text] { QApplication::clipboard()->setText(text); });
    // Level with the first line of the value's text.
    name->setContentsMargins(0, 5, 0, 0);
    grid->addWidget(name, r, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(value, r, 1);
    grid->addWidget(copy, r, 2, Qt::AlignTop);
    names.push_back(name);
    values.push_back(value);
  }
  layout->addLayout(grid);

  auto* expectedLabel = new QLabel(QStringLiteral("&Expected:"), &dialog);
  auto* expected = new QLineEdit(&dialog);
  expected->setObjectName(QStringLiteral("expected"));
  expected->setFont(mono);
  expected->setPlaceholderText(QStringLiteral("paste a published value"));
  // The buddy makes the label's mnemonic, Alt+E, move the focus to the field.
  expectedLabel->setBuddy(expected);
  auto* tick = new QLabel(&dialog);
  tick->setObjectName(QStringLiteral("tick"));
  tick->setMinimumWidth(24);
  QFont tickFont = tick->font();
  tickFont.setPointSizeF(tickFont.pointSizeF() * 1.5);
  tickFont.setBold(true);
  tick->setFont(tickFont);
  // The expected value lines up with the values, its tick where their Copy buttons stand.
  const int below = static_cast<int>(report.rows.size());
  grid->setRowMinimumHeight(below, 10);
  grid->addWidget(expectedLabel, below + 1, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(expected, below + 1, 1);
  grid->addWidget(tick, below + 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
  auto* answer = new QLabel(&dialog);
  answer->setObjectName(QStringLiteral("answer"));
  grid->addWidget(answer, below + 2, 1);

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* copyAll = buttons->addButton(QStringLiteral("Copy &All"), QDialogButtonBox::ActionRole);
  copyAll->setObjectName(QStringLiteral("copyAll"));
  copyAll->setAutoDefault(false);
  QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("close"));
  // Enter in the expected field therefore closes the dialog.
  close->setDefault(true);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Captures the report by reference, as the check below does with the local variables. This
  // relies on exec() blocking until the dialog is done; a dialog that outlived this call would
  // need copies.
  QObject::connect(copyAll, &QPushButton::clicked, &dialog, [&report] {
    QString all;
    for (const HashRow& row : report.rows)
      all += QString::fromStdString(row.name) + QStringLiteral(": ") + QString::fromStdString(row.value) + '\n';
    QApplication::clipboard()->setText(all);
  });

  auto check = [&](const QString& text) {
    // The procedure gets the text as typed, spaces included; trimming below only decides whether a
    // mark is shown. The answer's row is the index of the matching hash, and a negative one means
    // no match.
    const HashesProcedure::Answer result = procedure.OnExpected(text.toStdString());
    answer->setText(QString::fromStdString(result.text));
    const bool empty = text.trimmed().isEmpty();
    tick->setText(empty ? QString() : result.row >= 0 ? QStringLiteral("\u2714") : QStringLiteral("\u2718"));
    tick->setStyleSheet(result.row >= 0 ? QStringLiteral("color: #1a8f2e") : QStringLiteral("color: #c62828"));
    // Goes over all rows, not just the matching one, so that the mark of an earlier match is
    // removed when the text changes.
    for (std::size_t i = 0; i < names.size(); ++i) {
      QFont f = names[i]->font();
      f.setBold(static_cast<int>(i) == result.row);
      names[i]->setFont(f);
      names[i]->setText(QString::fromStdString(report.rows[i].name) +
                        (static_cast<int>(i) == result.row ? QStringLiteral(" \u2714") : QString()));
      values[i]->setStyleSheet(static_cast<int>(i) == result.row ? QStringLiteral("background: #dff3e2; color: #10321a")
                                                                 : QString());
    }
  };
  QObject::connect(expected, &QLineEdit::textChanged, &dialog, check);
  // Setting up the field emits no textChanged, so one call by hand shows the procedure's answer to
  // an empty input from the start.
  check(QString());
  expected->setFocus();
  dialog.exec();
}

}  // namespace tabulon::qt
