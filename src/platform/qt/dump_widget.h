// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's client area on Qt: the dump widget that keeps its pixels in an image, and the
// drawing context that draws into it.
#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/host.h"
#include "platform/qt/window_colours.h"

class QPainter;

namespace tabulon::qt {

class MainFrame;

// The client area. Every drawing context draws into its image; a paint only puts the image on the
// screen, after running the program's paint when the window was invalidated.
class DumpWidget : public QWidget {
  Q_OBJECT
 public:
  explicit DumpWidget(MainFrame& frame);
  ~DumpWidget() override;

  const QImage& image() const { return image_; }
  void Invalidate(bool erase);
  // The colour of a cleared window under the current palette.
  QColor Paper() const;
  bool PaintPending() const { return pendingPaint_; }

  // One painter on the image, shared by every open drawing context (an image takes one painter at a time).
  QPainter& AcquirePainter();
  void ReleasePainter();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Characters composed by the input method (a dead key and a letter) reach the program as typed.
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void BeginPainter();
  // A drag of the left button: the point goes to the program, and again on the timer while the view
  // scrolls toward a mouse that rests beyond the dump's lines.
  void Drag(QPoint at);
  MainFrame& frame_;
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  int painterUsers_ = 0;
  bool pendingPaint_ = true;  // a new window is invalid and erased, as on first showing
  bool pendingErase_ = true;
  int wheelRest_ = 0;
  bool inPaint_ = false;
  bool leftHeld_ = false;
  QPoint dragPoint_;
  QTimer dragTimer_;
};

class ImageDrawingContext : public DrawingContext {
 public:
  // Without a widget (no window yet) it draws nowhere.
  explicit ImageDrawingContext(DumpWidget* widget);
  ~ImageDrawingContext() override;
  void SelectFont(FontKind font) override { font_ = font; }
  TextMetrics Metrics() const override;
  void Text(int x, int y, std::string_view bytes, Color text, Color background) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void BlockCopy(const Rect& source, Point destination) override;

 private:
  QPointer<DumpWidget> widget_;
  QPainter* painter_;
  WindowColours colours_;
  FontKind font_ = FontKind::Oem;
};

}  // namespace tabulon::qt
