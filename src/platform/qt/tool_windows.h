// SPDX-License-Identifier: GPL-3.0-or-later
// The Tools windows on Qt: the byte map beside the main window (plain painting) and the hashes dialog.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/tool_windows.h"

class QCheckBox;
class QLabel;

namespace tabulon::qt {

class HistogramView;
class EntropyStrip;
class EntropyLegend;

class ByteMapWindow : public QWidget {
  Q_OBJECT
 public:
  // `beside`: the main window it opens next to.
  ByteMapWindow(QWidget* beside, ByteMapProcedure& procedure);
  ~ByteMapWindow() override;

  void Show();
  void SetPicture(const ByteMapPicture& picture);
  const ByteMapPicture& picture() const { return picture_; }
  void RequestWork();
  // The program closed it: no event reaches the procedure any more.
  void Detach();
  ByteMapProcedure* procedure() const { return procedure_; }
  EntropyStrip* strip() const { return strip_; }
  HistogramView* histogram() const { return histogram_; }
  bool logarithmic() const;
  void ShowHover(const std::string& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Work();

  QPointer<QWidget> beside_;
  ByteMapProcedure* procedure_;
  ByteMapPicture picture_;
  QLabel* histogramCaption_ = nullptr;
  QCheckBox* logScale_ = nullptr;
  HistogramView* histogram_ = nullptr;
  QLabel* hover_ = nullptr;
  QLabel* stripCaption_ = nullptr;
  EntropyStrip* strip_ = nullptr;
  EntropyLegend* legend_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer work_;
  bool placed_ = false;
};

// The 256 bars; the bar under the mouse is told to the window.
class HistogramView : public QWidget {
  Q_OBJECT
 public:
  explicit HistogramView(ByteMapWindow& window);
  QSize sizeHint() const override { return {660, 240}; }
  // The plot area, inside the axes.
  QRect Plot() const;
  int ValueAt(int x) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ByteMapWindow& window_;
  int hovered_ = -1;
};

// One colour per pixel of its width, the cursor's marker, a click moves the cursor.
class EntropyStrip : public QWidget {
  Q_OBJECT
 public:
  explicit EntropyStrip(ByteMapWindow& window);
  QSize sizeHint() const override { return {660, 44}; }
  // The band of colours, below the marker's room.
  QRect Band() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  ByteMapWindow& window_;
};

class EntropyLegend : public QWidget {
  Q_OBJECT
 public:
  explicit EntropyLegend(ByteMapWindow& window);
  QSize sizeHint() const override { return {660, 34}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ByteMapWindow& window_;
};

// Runs the hashes dialog owned by `owner`; returns when it closes.
void RunHashesDialog(QWidget* owner, const HashesReport& report, HashesProcedure& procedure);

}  // namespace tabulon::qt
