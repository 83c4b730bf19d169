// SPDX-License-Identifier: GPL-3.0-or-later
#include "SignalPlot.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "QtText.h"

namespace zecon::gui {
namespace {

constexpr int kMargin = 10;
constexpr int kTickLength = 4;
// The corrected trace runs this far outside the bars, so both stay visible
// where they coincide.
constexpr int kTraceOffset = 3;
constexpr int kSpaceBarHeight = 3;
// A wheel notch shows this much less (or more) of the signal.
constexpr double kZoomStep = 1.25;
// At the closest zoom one count takes this many pixels.
constexpr double kMaxPixelsPerCount = 16;
// Axis labels stand at least this far apart.
constexpr double kLabelSpacing = 80;

const QColor kHoverBackground(0xe3, 0xee, 0xfa);

int Px(double x) { return static_cast<int>(std::lround(x)); }

std::vector<std::int64_t> Starts(const std::vector<std::int32_t>& values) {
  std::vector<std::int64_t> starts{0};
  starts.reserve(values.size() + 1);
  for (std::int32_t v : values) starts.push_back(starts.back() + v);
  return starts;
}

// 1, 2 or 5 times a power of ten: the axis step that keeps labels apart.
double AxisStep(double countsPerLabel) {
  if (countsPerLabel <= 1) return 1;
  const double magnitude = std::pow(10.0, std::floor(std::log10(countsPerLabel)));
  const double normal = countsPerLabel / magnitude;
  const double step = normal <= 1 ? 1 : normal <= 2 ? 2 : normal <= 5 ? 5 : 10;
  return step * magnitude;
}

QString Kind(int index) { return index % 2 == 0 ? QStringLiteral("マーク") : QStringLiteral("スペース"); }

// A screen reader hears the plot as a chart, described by its numbers.
QAccessibleInterface* PlotAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String(SignalPlot::staticMetaObject.className()) && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
  return nullptr;
}

}  // namespace

SignalPlot::SignalPlot(QWidget* parent) : QWidget(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(PlotAccessible);
    return true;
  }();
  (void)installed;
  setObjectName(QStringLiteral("SignalPlot"));
  setAccessibleName(QStringLiteral("波形"));
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setCursor(Qt::OpenHandCursor);
  showPlot(plot_);
}

QColor SignalPlot::markColour() { return {0x1f, 0x6f, 0xb4}; }
QColor SignalPlot::spaceColour() { return {0x8c, 0x96, 0xa0}; }
QColor SignalPlot::correctedColour() { return {0xe0, 0x6c, 0x00}; }

QSize SignalPlot::sizeHint() const { return {760, 240}; }
QSize SignalPlot::minimumSizeHint() const { return {320, 160}; }

void SignalPlot::showPlot(const TSignalPlot& plot) {
  // A correction typed or applied, or the same remote's next button, keeps
  // the number of values: the view stays where the user looked, unless it
  // showed the whole, which it then shows again.
  const bool sameShape = plot.Values.size() == plot_.Values.size();
  const bool whole = viewStart_ <= 0 && viewSpan_ >= static_cast<double>(total());
  plot_ = plot;
  starts_ = Starts(plot_.Values);
  correctedStarts_ = Starts(plot_.Corrected);
  if (sameShape && !whole && viewSpan_ > 0)
    clampView();
  else
    fit();
  // The status line follows a value under the pointer as it changes: -2 is
  // no index, so the hover text goes out again whatever is under it.
  hovered_ = -2;
  setHovered(underMouse() ? valueAt(mapFromGlobal(QCursor::pos())) : -1);
  update();
}

QString SignalPlot::summary() const {
  if (!plot_.Ok()) return ToQt(plot_.Message);
  QString text = QStringLiteral("値の数 %1、合計 %2 カウント")
                     .arg(plot_.Values.size())
                     .arg(SignalLength(plot_.Values));
  if (plot_.Correction != 0)
    text += QStringLiteral("。補正 %1 後の合計 %2 カウント")
                .arg(QString::asprintf("%+d", plot_.Correction))
                .arg(SignalLength(plot_.Corrected));
  return text;
}

QString SignalPlot::describeValue(int index) const {
  if (index < 0 || index >= static_cast<int>(plot_.Values.size())) return {};
  QString text = QStringLiteral("%1 番目の値（%2）: %3 カウント、位置 %4～%5")
                     .arg(index + 1)
                     .arg(Kind(index))
                     .arg(plot_.Values[static_cast<std::size_t>(index)])
                     .arg(startOf(index))
                     .arg(startOf(index + 1));
  if (index < static_cast<int>(plot_.Corrected.size()))
    text += QStringLiteral("、補正後 %1 カウント").arg(plot_.Corrected[static_cast<std::size_t>(index)]);
  return text;
}

QRectF SignalPlot::plotArea() const {
  const int line = fontMetrics().height();
  const double top = kMargin + 2 * line + kMargin;
  const double bottom = height() - (kTickLength + line + kMargin);
  return QRectF(kMargin, top, std::max(1, width() - 2 * kMargin), std::max(1.0, bottom - top));
}

double SignalPlot::xOfCount(double count) const {
  const QRectF area = plotArea();
  if (viewSpan_ <= 0) return area.left();
  return area.left() + (count - viewStart_) * area.width() / viewSpan_;
}

double SignalPlot::countAtX(double x) const {
  const QRectF area = plotArea();
  return viewStart_ + (x - area.left()) * viewSpan_ / area.width();
}

double SignalPlot::markLevel() const { return plotArea().top() + kTraceOffset + 1; }
double SignalPlot::spaceLevel() const { return plotArea().bottom() - kTraceOffset - 1; }

int SignalPlot::valueAt(const QPointF& point) const {
  if (!plot_.Ok() || plot_.Values.empty()) return -1;
  const QRectF area = plotArea();
  if (point.x() < area.left() || point.x() >= area.right() || point.y() < area.top() ||
      point.y() > area.bottom())
    return -1;
  // The value whose pixels hold the point: a bar narrower than a pixel
  // still takes the pixel it starts in.
  const double count = countAtX(std::floor(point.x()) + 0.5);
  if (count < 0 || count >= static_cast<double>(total())) return -1;
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), static_cast<std::int64_t>(std::floor(count)));
  return static_cast<int>(next - starts_.begin()) - 1;
}

void SignalPlot::fit() {
  viewStart_ = 0;
  viewSpan_ = static_cast<double>(total());
  update();
}

void SignalPlot::clampView() {
  const double all = static_cast<double>(total());
  const double closest = std::min(all, std::max(1.0, plotArea().width() / kMaxPixelsPerCount));
  viewSpan_ = std::clamp(viewSpan_, closest, all);
  viewStart_ = std::clamp(viewStart_, 0.0, all - viewSpan_);
}

void SignalPlot::zoom(double factor, double x) {
  if (total() == 0) return;
  const QRectF area = plotArea();
  const double anchor = countAtX(x);
  const double share = std::clamp((x - area.left()) / area.width(), 0.0, 1.0);
  viewSpan_ *= factor;
  clampView();
  viewStart_ = anchor - share * viewSpan_;
  clampView();
  update();
}

void SignalPlot::pan(double counts) {
  viewStart_ += counts;
  clampView();
  update();
}

void SignalPlot::setHovered(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  const QString value = describeValue(index);
  // A screen reader hears the numbers of the whole, and the value the
  // pointer or the arrow keys are on.
  setAccessibleDescription(value.isEmpty() ? summary() : summary() + QStringLiteral("。") + value);
  Q_EMIT hoverChanged(value);
  update();
}

void SignalPlot::step(int by) {
  const int count = plot_.Ok() ? static_cast<int>(plot_.Values.size()) : 0;
  if (count == 0) return;
  int index = hovered_ >= 0 ? hovered_ + by : valueAt(QPointF(plotArea().left() + 0.5, plotArea().center().y()));
  index = std::clamp(index, 0, count - 1);
  // The view moves so that the value is in it; of one wider than the view,
  // its beginning.
  if (static_cast<double>(startOf(index + 1)) > viewStart_ + viewSpan_)
    viewStart_ = static_cast<double>(startOf(index + 1)) - viewSpan_;
  if (static_cast<double>(startOf(index)) < viewStart_) viewStart_ = static_cast<double>(startOf(index));
  clampView();
  setHovered(index);
  update();
}

void SignalPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!plot_.Ok()) {
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                     Qt::AlignCenter | Qt::TextWordWrap, ToQt(plot_.Message));
    return;
  }
  paintHeader(painter);
  paintAxis(painter);
  const QRectF area = plotArea();
  painter.setClipRect(area.toAlignedRect());
  paintBars(painter);
  paintCorrected(painter);
}

void SignalPlot::paintHeader(QPainter& painter) const {
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRect(kMargin, kMargin, width() - 2 * kMargin, line), Qt::AlignLeft | Qt::AlignVCenter,
                   summary());
  // The legend: a swatch of each colour with what it stands for.
  int x = kMargin;
  const int y = kMargin + line;
  auto entry = [&](const QString& text, auto swatch) {
    swatch(QRect(x, y + line / 2 - 5, 18, 10));
    x += 24;
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(x, y, metrics.horizontalAdvance(text) + 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
    x += metrics.horizontalAdvance(text) + 16;
  };
  entry(QStringLiteral("受信データ（マーク）"), [&](QRect r) { painter.fillRect(r, markColour()); });
  entry(QStringLiteral("スペース"), [&](QRect r) {
    painter.fillRect(QRect(r.left(), r.bottom() - kSpaceBarHeight + 1, r.width(), kSpaceBarHeight), spaceColour());
  });
  if (plot_.Correction != 0)
    entry(QStringLiteral("補正後（%1）").arg(QString::asprintf("%+d", plot_.Correction)), [&](QRect r) {
      painter.setPen(QPen(correctedColour(), 2));
      painter.drawPolyline(QPolygon({r.bottomLeft(), QPoint(r.left() + 5, r.bottom()), QPoint(r.left() + 5, r.top()),
                                     QPoint(r.right() - 5, r.top()), QPoint(r.right() - 5, r.bottom()),
                                     r.bottomRight()}));
    });
}

void SignalPlot::paintBars(QPainter& painter) const {
  if (plot_.Values.empty() || viewSpan_ <= 0) return;
  const int markTop = Px(markLevel());
  const int base = Px(spaceLevel());
  const auto viewEnd = static_cast<std::int64_t>(std::ceil(viewStart_ + viewSpan_));
  // The first value that ends after the view's start; the rest follow until
  // one begins past its end.
  std::size_t i = static_cast<std::size_t>(
      std::upper_bound(starts_.begin() + 1, starts_.end(), static_cast<std::int64_t>(viewStart_)) -
      (starts_.begin() + 1));
  for (; i < plot_.Values.size() && starts_[i] <= viewEnd; ++i) {
    const int x0 = Px(xOfCount(static_cast<double>(starts_[i])));
    const int x1 = std::max(Px(xOfCount(static_cast<double>(starts_[i + 1]))), x0 + 1);
    const bool mark = i % 2 == 0;
    if (static_cast<int>(i) == hovered_) painter.fillRect(QRect(x0, markTop, x1 - x0, base - markTop), kHoverBackground);
    if (mark)
      painter.fillRect(QRect(x0, markTop, x1 - x0, base - markTop), markColour());
    else
      painter.fillRect(QRect(x0, base - kSpaceBarHeight, x1 - x0, kSpaceBarHeight), spaceColour());
  }
}

void SignalPlot::paintCorrected(QPainter& painter) const {
  if (plot_.Corrected.empty() || viewSpan_ <= 0) return;
  const int high = Px(markLevel()) - kTraceOffset;
  const int low = Px(spaceLevel()) + kTraceOffset;
  const auto viewEnd = static_cast<std::int64_t>(std::ceil(viewStart_ + viewSpan_));
  std::size_t i = static_cast<std::size_t>(
      std::upper_bound(correctedStarts_.begin() + 1, correctedStarts_.end(), static_cast<std::int64_t>(viewStart_)) -
      (correctedStarts_.begin() + 1));
  // Drawn as rectangles (a wide pen's stroker takes a hundred times as long
  // over hundreds of sub-pixel steps): levels two pixels thick, the upright
  // strokes one, so dense bars still show through.
  const QColor colour = correctedColour();
  int x = Px(xOfCount(static_cast<double>(correctedStarts_[i])));
  for (; i < plot_.Corrected.size() && correctedStarts_[i] <= viewEnd; ++i) {
    const int level = i % 2 == 0 ? high : low;
    const int next = Px(xOfCount(static_cast<double>(correctedStarts_[i + 1])));
    // The upright stroke where the level changes, then the level itself.
    painter.fillRect(QRect(x, high - 1, 1, low - high + 2), colour);
    painter.fillRect(QRect(x, level - 1, std::max(next - x, 0) + 1, 2), colour);
    x = next;
  }
  painter.fillRect(QRect(x, high - 1, 1, low - high + 2), colour);
}

void SignalPlot::paintAxis(QPainter& painter) const {
  const QRectF area = plotArea();
  const QFontMetrics metrics = fontMetrics();
  const int y = Px(area.bottom()) + 1;
  painter.setPen(palette().color(QPalette::Text));
  painter.drawLine(Px(area.left()), y, Px(area.right()), y);
  const QString unit = QStringLiteral("カウント");
  const QRect unitRect(width() - kMargin - metrics.horizontalAdvance(unit), y + kTickLength,
                       metrics.horizontalAdvance(unit), metrics.height());
  painter.drawText(unitRect, Qt::AlignRight | Qt::AlignVCenter, unit);
  if (viewSpan_ <= 0) return;
  const double step = AxisStep(viewSpan_ * kLabelSpacing / area.width());
  int lastRight = -1;
  for (double t = std::ceil(viewStart_ / step) * step; t <= viewStart_ + viewSpan_; t += step) {
    const int x = Px(xOfCount(t));
    painter.drawLine(x, y, x, y + kTickLength);
    const QString label = QString::number(static_cast<qint64>(std::llround(t)));
    const int w = metrics.horizontalAdvance(label);
    const QRect labelRect(std::max(0, x - w / 2), y + kTickLength, w, metrics.height());
    if (labelRect.left() <= lastRight || labelRect.intersects(unitRect) || labelRect.right() >= width()) continue;
    painter.drawText(labelRect, Qt::AlignCenter, label);
    lastRight = labelRect.right() + 4;
  }
}

void SignalPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = true;
  dragX_ = event->position().x();
  dragViewStart_ = viewStart_;
  setCursor(Qt::ClosedHandCursor);
}

void SignalPlot::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    viewStart_ = dragViewStart_ - (event->position().x() - dragX_) * viewSpan_ / plotArea().width();
    clampView();
    update();
  }
  setHovered(valueAt(event->position()));
}

void SignalPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
}

void SignalPlot::mouseDoubleClickEvent(QMouseEvent*) { fit(); }

void SignalPlot::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (delta.y() != 0) zoom(std::pow(kZoomStep, -delta.y() / 120.0), event->position().x());
  // A sideways wheel or swipe pans, a notch a tenth of what is shown.
  if (delta.x() != 0) pan(-delta.x() / 120.0 * viewSpan_ / 10);
  setHovered(valueAt(event->position()));
  event->accept();
}

void SignalPlot::keyPressEvent(QKeyEvent* event) {
  const double centre = plotArea().center().x();
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      zoom(1 / kZoomStep, centre);
      break;
    case Qt::Key_Minus:
      zoom(kZoomStep, centre);
      break;
    case Qt::Key_Left:
      if (event->modifiers() & Qt::ShiftModifier)
        pan(-viewSpan_ / 10);
      else
        step(-1);
      break;
    case Qt::Key_Right:
      if (event->modifiers() & Qt::ShiftModifier)
        pan(viewSpan_ / 10);
      else
        step(1);
      break;
    case Qt::Key_Home:
    case Qt::Key_0:
      fit();
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void SignalPlot::leaveEvent(QEvent* event) {
  setHovered(-1);
  QWidget::leaveEvent(event);
}

}  // namespace zecon::gui
