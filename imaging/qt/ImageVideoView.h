#pragma once
// A zoomable, scrolling view of one image buffer. The picture is sized from
// its physical size and the screen's density, centred in the viewport when
// smaller than it, and drawn through the drawing processor with the view's
// display window and colour table. A tool window can ride on top of it.

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <functional>
#include <memory>

#include "platform/Types.h"

class CObject;
class CImageBuffer;

class CImageVideoView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Update hints (bits of OnUpdate's hint).
  static constexpr DWORD kHintDropTool = 0x4000;
  static constexpr DWORD kHintAttachTool = 0x8000;
  static constexpr DWORD kHintFitZoom = 0x400000;
  static constexpr DWORD kHintCentre = 0x800000;
  static constexpr double kFitZoom = -1.0;
  // The zoomed picture's larger side never exceeds this many device pixels.
  static constexpr int kMaxZoomedSide = 20000;

  // Makes the tool window as a child of the view; `value` is the stored one.
  using ToolFactory = std::function<QWidget*(QWidget* parent, DWORD value)>;

  explicit CImageVideoView(QWidget* parent = nullptr);
  ~CImageVideoView() override;

  // The buffer is not owned (it must outlive its showing); it arrives as
  // OnUpdate's object.
  CImageBuffer* GetBuffer() const { return buffer_; }

  // Redraws when the window changed.
  void SetWindow(DWORD low, DWORD high);
  void GetWindow(DWORD& low, DWORD& high) const;
  void SetLutKind(int kind);
  int GetLutKind() const { return lutKind_; }

  double GetZoom() const { return zoom_; }
  // A zoom of 0 or less fits the picture to the viewport. A negative centre
  // (image pixels) keeps the image point under the viewport's middle there.
  void SetZoom(double zoom, double centreX = -1, double centreY = -1);
  void ZoomStep(bool in);
  // `rect` in viewport pixels: centres on it and zooms until it fills the viewport.
  void ZoomToRect(const QRect& rect);
  // The picture's rectangle in the scrolled content, in device pixels.
  QRect GetPlacement() const { return placement_; }
  QPointF GetCentre() const { return centre_; }

  // Re-sizes the picture and scroll ranges; see the kHint... bits. An image
  // buffer passed as `object` becomes the buffer shown.
  void OnUpdate(QObject* sender, DWORD hint, CObject* object);
  virtual bool AttachTool(CObject* object, DWORD value);

  void SetToolClass(ToolFactory factory, DWORD value);
  // Creates the tool window once, visible and above its siblings.
  void CreateToolWindow();
  QWidget* GetToolWindow() const { return tool_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QSize ViewportSize() const;
  // The viewport's size once the scroll bars that a fit removes are gone.
  QSize FitSize() const;
  // The viewport's size once the scroll bars that `content` needs are shown.
  QSize ClientSizeFor(QSize content) const;
  // The laid-out viewport size, ahead of the bars' queued show or hide.
  QSize CurrentClient() const;
  QPoint ScrollOffset() const;
  // The picture's size in device pixels at zoom 1.
  QSizeF NaturalSize() const;
  void UpdateLayout(DWORD hint);
  void PlaceAndSetRanges(QSizeF natural);
  void ScrollToCentre();
  QPointF ImagePointAt(QPointF contentPoint) const;
  void DestroyToolWindow();

  CImageBuffer* buffer_ = nullptr;
  double zoom_ = kFitZoom;
  QRect placement_;
  QSize client_;  // the viewport size the placement was made for
  QPointF centre_;
  DWORD windowLow_ = 0, windowHigh_ = 0xFFFFFFFF;
  int lutKind_ = 0;
  QPointer<QWidget> tool_;
  ToolFactory toolFactory_;
  DWORD toolValue_ = 0;
  bool updating_ = false;
};
