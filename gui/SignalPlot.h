// SPDX-License-Identifier: GPL-3.0-or-later
// The plot of a signal: each value a bar as wide as its count, marks (the
// odd-numbered values) high and spaces low, on a time axis in the unit's
// counts, with the corrected values traced over them in a second colour. It
// zooms with the wheel and pans by dragging; the arrow keys go from value to
// value as the pointer does, for those who use no mouse. Not responsible for what is
// plotted (TSignalPlot) nor for where the hover text goes (hoverChanged).
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/learning/WorkingSignalPlot.h"

namespace zecon::gui {

class SignalPlot : public QWidget {
  Q_OBJECT
 public:
  explicit SignalPlot(QWidget* parent = nullptr);

  // Shows the plot, or its message instead. The zoom stays while the number
  // of values stays the same; a signal of another length is shown whole.
  void showPlot(const TSignalPlot& plot);
  const TSignalPlot& plot() const { return plot_; }

  // "値の数 N、合計 S カウント" and the corrected sum, or the message.
  QString summary() const;
  // The status-line text of value `index` (from 0): its place, value and kind.
  QString describeValue(int index) const;

  // Where the bars are drawn, and how counts map onto it.
  QRectF plotArea() const;
  double xOfCount(double count) const;
  double countAtX(double x) const;
  // The y of a mark's top and of the baseline the spaces lie on.
  double markLevel() const;
  double spaceLevel() const;
  // The value under the point (from 0), or -1.
  int valueAt(const QPointF& point) const;
  // Where value `index` begins, in counts; index == count gives the total.
  std::int64_t startOf(int index) const { return starts_[static_cast<std::size_t>(index)]; }

  // The counts shown across the plot: from viewStart over viewSpan.
  double viewStart() const { return viewStart_; }
  double viewSpan() const { return viewSpan_; }
  void fit();
  // Zooms by `factor` (above 1 shows more counts) keeping the count at x in place.
  void zoom(double factor, double x);
  // Moves the view by `counts` (positive: later counts come into view).
  void pan(double counts);

  static QColor markColour();
  static QColor spaceColour();
  static QColor correctedColour();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // The hovered value's description; empty when no value is hovered.
  void hoverChanged(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::int64_t total() const { return starts_.back(); }
  void clampView();
  void setHovered(int index);
  // Moves the value the keys are on (the hovered one) by `by` values.
  void step(int by);
  void paintHeader(QPainter& painter) const;
  void paintBars(QPainter& painter) const;
  void paintCorrected(QPainter& painter) const;
  void paintAxis(QPainter& painter) const;

  TSignalPlot plot_;
  std::vector<std::int64_t> starts_{0};           // starts_[i]: where value i begins
  std::vector<std::int64_t> correctedStarts_{0};  // the same for the corrected values
  double viewStart_ = 0;
  double viewSpan_ = 0;
  int hovered_ = -1;
  bool dragging_ = false;
  double dragX_ = 0;
  double dragViewStart_ = 0;
};

}  // namespace zecon::gui
