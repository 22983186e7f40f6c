// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dump_widget.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/qt/fonts.h"
#include "platform/qt/main_frame.h"
#include "text/codepage.h"

namespace tabulon::qt {

namespace {

// Lines of a wheel notch, as the desktop's wheels usually scroll.
constexpr int kWheelLines = 3;
// How often a drag held beyond the dump's lines scrolls another line.
constexpr int kDragScrollMilliseconds = 50;

}  // namespace

// ------------------------------------------------------------------------------------------------
// DumpWidget

DumpWidget::DumpWidget(MainFrame& frame) : QWidget(&frame), frame_(frame) {
  // paintEvent covers the whole widget with image_, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The program gives the dump the focus itself; a click on an empty spot leaves it where it is.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // A QPainter cannot begin on a null image, so one pixel serves until the first resizeEvent.
  image_ = QImage(QSize(1, 1), QImage::Format_RGB32);
  image_.fill(Paper());
  dragTimer_.setInterval(kDragScrollMilliseconds);
  // A resting mouse sends no moves, so the timer hands Drag the last point again; Drag itself
  // starts and stops it.
  connect(&dragTimer_, &QTimer::timeout, this, [this] { Drag(dragPoint_); });
}

QColor DumpWidget::Paper() const {
  return WindowColours(palette()).Paper();
}

void DumpWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new desktop palette (a dark style chosen or left) repaints the dump in its colours.
  if (event->type() == QEvent::PaletteChange) Invalidate(true);
}

// A drawing context that outlives the widget leaves the painter active, so it is ended while
// image_ still exists. The context's QPointer is null afterwards and skips ReleasePainter.
DumpWidget::~DumpWidget() {
  if (painter_) painter_->end();
}

// Requests add up until the next paintEvent: Invalidate(false) after Invalidate(true) still
// erases, and update() merges several calls into one paint.
void DumpWidget::Invalidate(bool erase) {
  pendingPaint_ = true;
  pendingErase_ = pendingErase_ || erase;
  update();
}

void DumpWidget::BeginPainter() {
  painter_->begin(&image_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
}

// Counts the open contexts: the first creates the painter, later ones share it. The reference
// holds until the count is back at 0, even across a resize, which begins the same object anew.
QPainter& DumpWidget::AcquirePainter() {
  if (painterUsers_++ == 0) {
    painter_ = std::make_unique<QPainter>();
    BeginPainter();
  }
  return *painter_;
}

void DumpWidget::ReleasePainter() {
  if (painterUsers_ > 0 && --painterUsers_ == 0) {
    painter_->end();
    painter_.reset();
  }
  // Drawing outside a paint has changed only the image, so a repaint must show it. During
  // paintEvent the image goes to the screen right after, and an update would only ask for a second
  // paint.
  if (!inPaint_) update();
}

void DumpWidget::paintEvent(QPaintEvent*) {
  if (pendingPaint_ && frame_.alive()) {
    bool erase = pendingErase_;
    // Cleared before OnPaint, so that an Invalidate the program makes while painting stays pending
    // for the next paint.
    pendingPaint_ = pendingErase_ = false;
    inPaint_ = true;
    {
      ImageDrawingContext dc(this);
      if (erase) painter_->fillRect(image_.rect(), Paper());
      frame_.procedure().OnPaint(dc);
    }
    inPaint_ = false;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void DumpWidget::resizeEvent(QResizeEvent*) {
  QSize wanted = size().expandedTo(QSize(1, 1));
  if (wanted != image_.size()) {
    // Keep what was drawn; the new area is white.
    QImage next(wanted, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill comes before the copy: growing from 100 to
    // 150 pixels wide leaves a strip of 50 in the paper colour.
    next.fill(Paper());
    bool painting = painter_ != nullptr;
    // The painter must leave the old image before it is replaced. BeginPainter then restarts the
    // same object, so the pointers held by open contexts stay valid.
    if (painting) painter_->end();
    {
      QPainter copy(&next);
      copy.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
    if (painting) BeginPainter();
  }
  // The window class redraws everything when its size changes.
  Invalidate(true);
  if (frame_.alive() && !frame_.showing() && !frame_.isMinimized())
    frame_.procedure().OnSize(frame_.isMaximized() ? kSizeMaximized : kSizeRestored);
}

// Only committed text counts; characters with no code page 1252 byte are dropped. A composed é
// (U+00E9) arrives at OnChar as 0xE9.
void DumpWidget::inputMethodEvent(QInputMethodEvent* event) {
  if (frame_.alive()) {
    for (char32_t c : event->commitString().toStdU32String()) {
      int byte = text::UnicodeToCp1252(c);
      if (byte >= 0) frame_.procedure().OnChar(byte);
    }
  }
  event->accept();
}

QVariant DumpWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return true;
  return QWidget::inputMethodQuery(query);
}

void DumpWidget::mousePressEvent(QMouseEvent* event) {
  if (!frame_.alive()) return;
  MouseButton button;
  if (event->button() == Qt::LeftButton)
    button = MouseButton::Left;
  else if (event->button() == Qt::RightButton)
    button = MouseButton::Right;
  else
    return;
  QPoint at = event->position().toPoint();
  if (button == MouseButton::Left) leftHeld_ = true;
  frame_.procedure().OnMouseDown(button, at.x(), at.y(), event->modifiers().testFlag(Qt::ControlModifier));
}

void DumpWidget::Drag(QPoint at) {
  dragPoint_ = at;
  // A released button whose release went elsewhere, or a dialog opened meanwhile, ends the drag.
  if (!frame_.alive() || !leftHeld_ || !QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) ||
      frame_.DialogOpen()) {
    dragTimer_.stop();
    return;
  }
  if (frame_.procedure().OnMouseDrag(at.x(), at.y())) {
    // Starting an active timer would restart its interval, and steady moves less than 50 ms apart
    // would keep it from firing.
    if (!dragTimer_.isActive()) dragTimer_.start();
  } else {
    dragTimer_.stop();
  }
}

void DumpWidget::mouseMoveEvent(QMouseEvent* event) {
  // Without mouse tracking, moves arrive only while a button is held, also outside the widget.
  if (leftHeld_ && event->buttons().testFlag(Qt::LeftButton)) Drag(event->position().toPoint());
}

void DumpWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !leftHeld_) return;
  leftHeld_ = false;
  dragTimer_.stop();
  QPoint at = event->position().toPoint();
  if (frame_.alive()) frame_.procedure().OnMouseUp(MouseButton::Left, at.x(), at.y());
}

void DumpWidget::wheelEvent(QWheelEvent* event) {
  if (!frame_.alive()) return;
  // A notch is 120 units; finer wheels send less, and the remainder is kept. Three deltas of 50
  // make 150: one notch of three lines, with 30 left over.
  wheelRest_ += event->angleDelta().y();
  while (wheelRest_ >= 120 || wheelRest_ <= -120) {
    bool up = wheelRest_ > 0;
    wheelRest_ += up ? -120 : 120;
    for (int i = 0; i < kWheelLines && frame_.alive(); ++i)
      frame_.procedure().OnVScroll(up ? kScrollLineUp : kScrollLineDown, 0);
  }
  event->accept();
}

// ------------------------------------------------------------------------------------------------
// ImageDrawingContext

ImageDrawingContext::ImageDrawingContext(DumpWidget* widget)
    : widget_(widget),
      painter_(widget ? &widget->AcquirePainter() : nullptr),
      colours_(widget ? widget->palette() : QApplication::palette()) {}

ImageDrawingContext::~ImageDrawingContext() {
  if (widget_) widget_->ReleasePainter();
}

TextMetrics ImageDrawingContext::Metrics() const {
  return ScreenFace::Of(font_).metrics();
}

// Each byte takes one cell: 5 bytes in 8 x 16 cells fill a box of 40 x 16. The clip keeps glyphs
// inside that box, and save and restore keep it from other users of the shared painter.
void ImageDrawingContext::Text(int x, int y, std::string_view bytes, Color text, Color background) {
  if (!widget_ || bytes.empty()) return;
  const ScreenFace& face = ScreenFace::Of(font_);
  const TextMetrics& m = face.metrics();
  QRect box(x, y, static_cast<int>(bytes.size()) * m.averageCharWidth, m.height);
  painter_->save();
  painter_->setClipRect(box);
  painter_->fillRect(box, colours_.Background(background));
  painter_->setPen(colours_.Text(text, background));
  face.DrawBytes(*painter_, x, y, bytes);
  painter_->restore();
}

void ImageDrawingContext::Line(int x1, int y1, int x2, int y2) {
  if (!widget_) return;
  painter_->save();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setPen(QPen(colours_.Line(), 0));
  painter_->drawLine(x1, y1, x2, y2);
  painter_->restore();
}

void ImageDrawingContext::BlockCopy(const Rect& source, Point destination) {
  if (!widget_) return;
  // The piece is copied out first, since source and destination lie in the same image and may
  // overlap.
  QImage piece = widget_->image().copy(source.x, source.y, source.width, source.height);
  painter_->drawImage(QPoint(destination.x, destination.y), piece);
}

}  // namespace tabulon::qt
