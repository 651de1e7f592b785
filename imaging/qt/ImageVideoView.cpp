#include "imaging/qt/ImageVideoView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "imaging/core/ImageBuffer.h"
#include "imaging/qt/ImageDrawProcessor.h"

namespace {

constexpr double kPixelSlack = 1e-6;

void SetRange(QScrollBar* bar, int content, int client) {
  bar->setRange(0, std::max(0, content - client));
  bar->setPageStep(std::max(1, client));
  bar->setSingleStep(std::max(1, client / 10));
}

}  // namespace

CImageVideoView::CImageVideoView(QWidget* parent) : QAbstractScrollArea(parent) {
  // The background is painted only where the picture leaves it visible.
  viewport()->setAutoFillBackground(false);
}

CImageVideoView::~CImageVideoView() { DestroyToolWindow(); }

void CImageVideoView::SetWindow(DWORD low, DWORD high) {
  if (low == windowLow_ && high == windowHigh_) return;
  windowLow_ = low;
  windowHigh_ = high;
  viewport()->update();
}

void CImageVideoView::GetWindow(DWORD& low, DWORD& high) const {
  low = windowLow_;
  high = windowHigh_;
}

void CImageVideoView::SetLutKind(int kind) {
  if (kind == lutKind_) return;
  lutKind_ = kind;
  viewport()->update();
}

QSize CImageVideoView::ViewportSize() const { return viewport()->size(); }

QSize CImageVideoView::FitSize() const {
  // A fitted picture needs no scroll bars, so bars shown for an earlier zoom
  // do not shrink it; bars that are always on do.
  QSize size = contentsRect().size();
  if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    size.rheight() -= horizontalScrollBar()->sizeHint().height();
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    size.rwidth() -= verticalScrollBar()->sizeHint().width();
  return size;
}

QSize CImageVideoView::ClientSizeFor(QSize content) const {
  // The scroll area shows or hides its bars only later (queued), so the
  // viewport they will leave is worked out here; one bar can call for the other.
  QSize size = FitSize();
  bool horizontal = false, vertical = false;
  for (int round = 0; round < 2; ++round) {
    if (!horizontal && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
        content.width() > size.width()) {
      horizontal = true;
      size.rheight() -= horizontalScrollBar()->sizeHint().height();
    }
    if (!vertical && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && content.height() > size.height()) {
      vertical = true;
      size.rwidth() -= verticalScrollBar()->sizeHint().width();
    }
  }
  return size.expandedTo(QSize(0, 0));
}

QSize CImageVideoView::CurrentClient() const { return client_.isValid() ? client_ : ViewportSize(); }

QPoint CImageVideoView::ScrollOffset() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QSizeF CImageVideoView::NaturalSize() const {
  const double width = buffer_->GetWidth(), height = buffer_->GetHeight();
  double ppmX = 0, ppmY = 0, mmWidth = 0, mmHeight = 0;
  CImageDrawProcessor().GetPixelsPerMm(ppmX, ppmY, true);
  // Without a usable density or physical size one image pixel is one device pixel.
  if (ppmX <= 0 || ppmY <= 0 || !buffer_->GetPhysicalSize(mmWidth, mmHeight)) return {width, height};
  return {ppmX * mmWidth, ppmY * mmHeight};
}

QPointF CImageVideoView::ImagePointAt(QPointF contentPoint) const {
  if (!buffer_ || placement_.isEmpty()) return {};
  const double width = buffer_->GetWidth(), height = buffer_->GetHeight();
  const double x = (contentPoint.x() - placement_.left()) * width / placement_.width();
  const double y = (contentPoint.y() - placement_.top()) * height / placement_.height();
  return {std::clamp(x, 0.0, width), std::clamp(y, 0.0, height)};
}

void CImageVideoView::SetZoom(double zoom, double centreX, double centreY) {
  if (zoom == zoom_) return;
  if (centreX < 0 || centreY < 0) {
    const QSize client = CurrentClient();
    centre_ = ImagePointAt(QPointF(ScrollOffset()) + QPointF(client.width() / 2.0, client.height() / 2.0));
  } else {
    centre_ = QPointF(centreX, centreY);
  }
  zoom_ = zoom;
  UpdateLayout(kHintCentre);
}

void CImageVideoView::ZoomStep(bool in) { SetZoom(in ? zoom_ * 1.5 : zoom_ / 1.5); }

void CImageVideoView::ZoomToRect(const QRect& rect) {
  if (!buffer_ || rect.isEmpty() || zoom_ <= 0) return;
  const QSize client = CurrentClient();
  const QPointF middle = QRectF(rect).center() + QPointF(ScrollOffset());
  const QPointF centre = ImagePointAt(middle);
  const double scale = std::min(static_cast<double>(client.width()) / rect.width(),
                                static_cast<double>(client.height()) / rect.height());
  if (scale <= 0) return;
  SetZoom(zoom_ * scale, centre.x(), centre.y());
}

void CImageVideoView::OnUpdate(QObject* /*sender*/, DWORD hint, CObject* object) {
  if (hint & kHintDropTool) tool_.clear();
  if (hint & kHintAttachTool) AttachTool(object, hint);
  if (auto* buffer = dynamic_cast<CImageBuffer*>(object)) buffer_ = buffer;
  UpdateLayout(hint);
}

bool CImageVideoView::AttachTool(CObject* /*object*/, DWORD /*value*/) { return false; }

void CImageVideoView::UpdateLayout(DWORD hint) {
  if (updating_) return;
  updating_ = true;
  if (hint & kHintFitZoom) zoom_ = kFitZoom;
  if (buffer_ && buffer_->GetWidth() > 0 && buffer_->GetHeight() > 0) {
    const QSizeF natural = NaturalSize();
    if (zoom_ <= 0) {
      const QSize client = FitSize();
      zoom_ = std::min(client.width() / natural.width(), client.height() / natural.height());
      if (!(zoom_ > 0)) zoom_ = kFitZoom;  // no room yet: fit again on the next update
    }
    PlaceAndSetRanges(natural);
  } else {
    placement_ = QRect();
    client_ = QSize();
    SetRange(horizontalScrollBar(), 0, 0);
    SetRange(verticalScrollBar(), 0, 0);
  }
  if (hint & kHintCentre) ScrollToCentre();
  updating_ = false;
  viewport()->update();
}

void CImageVideoView::PlaceAndSetRanges(QSizeF natural) {
  const double zoom = zoom_ > 0 ? zoom_ : 1.0;
  double width = natural.width() * zoom, height = natural.height() * zoom;
  const double larger = std::max(width, height);
  if (larger > kMaxZoomedSide) {
    const double cut = kMaxZoomedSide / larger;
    if (zoom_ > 0) zoom_ *= cut;
    width *= cut;
    height *= cut;
  }
  // Truncated, but a product a hair below a whole pixel (a fit) keeps that pixel.
  const QSize zoomed(std::max(1, static_cast<int>(width + kPixelSlack)),
                     std::max(1, static_cast<int>(height + kPixelSlack)));
  client_ = ClientSizeFor(zoomed);
  placement_ = QRect(QPoint(std::max(0, (client_.width() - zoomed.width()) / 2),
                            std::max(0, (client_.height() - zoomed.height()) / 2)),
                     zoomed);
  SetRange(horizontalScrollBar(), zoomed.width(), client_.width());
  SetRange(verticalScrollBar(), zoomed.height(), client_.height());
}

void CImageVideoView::ScrollToCentre() {
  if (!buffer_ || placement_.isEmpty()) return;
  const QSize client = CurrentClient();
  const double x = placement_.left() + centre_.x() * placement_.width() / buffer_->GetWidth();
  const double y = placement_.top() + centre_.y() * placement_.height() / buffer_->GetHeight();
  // QScrollBar::setValue clamps to the range.
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(x - client.width() / 2.0)));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(y - client.height() / 2.0)));
}

void CImageVideoView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect dirty = event->rect();
  const QRect place = placement_.translated(-ScrollOffset());
  if (!place.contains(dirty))
    painter.fillRect(dirty, viewport()->palette().color(viewport()->backgroundRole()));
  if (!buffer_ || place.isEmpty() || buffer_->GetWidth() <= 0 || buffer_->GetHeight() <= 0) return;

  // The drawing processor places the picture at its own size in a reference
  // area of that size; the painter's transform zooms it onto the placement.
  const int width = buffer_->GetWidth(), height = buffer_->GetHeight();
  painter.setClipRect(dirty);
  painter.setTransform(
      QTransform::fromTranslate(place.left(), place.top())
          .scale(static_cast<double>(place.width()) / width, static_cast<double>(place.height()) / height));
  CImageDrawProcessor draw;
  draw.AddInput(buffer_);
  draw.SetReferenceSize(width, height);
  draw.SetWindow(windowLow_, windowHigh_);
  draw.SetLutKind(lutKind_);
  draw.SetTarget(&painter, QRect(0, 0, width, height), std::nullopt, 0);
  draw.Process();
}

void CImageVideoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  OnUpdate(nullptr, 0, nullptr);
}

void CImageVideoView::moveEvent(QMoveEvent* event) {
  QAbstractScrollArea::moveEvent(event);
  OnUpdate(nullptr, 0, nullptr);
}

void CImageVideoView::SetToolClass(ToolFactory factory, DWORD value) {
  toolFactory_ = std::move(factory);
  toolValue_ = value;
}

void CImageVideoView::CreateToolWindow() {
  if (tool_ || !toolFactory_) return;
  QWidget* tool = toolFactory_(this, toolValue_);
  if (!tool) return;
  if (tool->parentWidget() != this) tool->setParent(this);
  tool->show();
  tool->raise();
  tool_ = tool;
}

void CImageVideoView::DestroyToolWindow() {
  // A tool window that already deleted itself has cleared the guarded pointer.
  delete tool_.data();
  tool_.clear();
}
