// The drawing processor rendering offscreen into a QImage, checked pixel by
// pixel: placement, scaling through the painter's transform, projections,
// overlay blending, luminance highlighting and object outlines.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "imaging/core/ImageChannelScan.h"
#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageObject.h"
#include "imaging/core/ImageObjectsScan.h"
#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/ImageScan.h"
#include "imaging/qt/ImageDrawProcessor.h"

namespace {

constexpr QRgb kBackground = 0xFF204060;

// A grey picture whose pixel (x, y) has level f(x, y).
template <typename F>
std::unique_ptr<CImageBuffer> greyPicture(int width, int height, F f) {
  auto buffer = std::make_unique<CImageLuminanceBuffer>();
  buffer->Create(width, height, 1);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      scan->WriteLuminance(static_cast<DWORD>(f(x, y)) << 24);
      scan->NextX();
    }
  }
  return buffer;
}

void fillSlot(CImageBuffer& buffer, int slot, DWORD (*value)(int, int)) {
  buffer.AddChannel(slot, slot == CImageBuffer::kLabelSlot ? 4 : 1, 1, 1, 0, 0);
  auto cursor = buffer.CreateChannelScan(slot);
  for (int y = 0; y < buffer.GetHeight(); ++y) {
    cursor->MoveTo(0, y);
    for (int x = 0; x < buffer.GetWidth(); ++x) {
      cursor->Set(value(x, y));
      cursor->NextX();
    }
  }
}

struct Canvas {
  QImage image;
  explicit Canvas(int w, int h) : image(w, h, QImage::Format_ARGB32) { image.fill(kBackground); }
  int grey(int x, int y) const { return qRed(image.pixel(x, y)); }
};

void draw(Canvas& canvas, CImageBuffer& buffer, QRect destination, QSize reference, DWORD mode = 0,
          QTransform transform = {}, CImageDrawProcessor* configured = nullptr) {
  CImageDrawProcessor local;
  CImageDrawProcessor& draw = configured ? *configured : local;
  QPainter painter(&canvas.image);
  painter.setTransform(transform);
  draw.AddInput(&buffer);
  draw.SetReferenceSize(reference.width(), reference.height());
  draw.SetTarget(&painter, destination, std::nullopt, mode);
  EXPECT_EQ(draw.Process(), 0);
}

TEST(DrawProcessor, SmallPictureIsDrawnWholeAtTheCentredPosition) {
  auto buffer = greyPicture(10, 6, [](int x, int y) { return 10 * x + y; });
  Canvas canvas(40, 30);
  draw(canvas, *buffer, QRect(0, 0, 10, 6), QSize(40, 30));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 15 && x < 25 && y >= 12 && y < 18;
      if (inside)
        EXPECT_EQ(canvas.grey(x, y), 10 * (x - 15) + (y - 12)) << x << "," << y;
      else
        EXPECT_EQ(canvas.image.pixel(x, y), kBackground) << x << "," << y;
    }
}

TEST(DrawProcessor, LargePictureStartsAtTheCornerAndTheDestinationClips) {
  auto buffer = greyPicture(50, 40, [](int x, int y) { return x + 2 * y; });
  Canvas canvas(60, 60);
  draw(canvas, *buffer, QRect(5, 5, 20, 10), QSize(30, 30));
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      if (x >= 5 && x < 25 && y >= 5 && y < 15)
        EXPECT_EQ(canvas.grey(x, y), x + 2 * y);
      else
        EXPECT_EQ(canvas.image.pixel(x, y), kBackground);
    }
}

TEST(DrawProcessor, EnlargingRepeatsPixelsThroughTheColumnMap) {
  auto buffer = greyPicture(4, 3, [](int x, int y) { return 40 * x + 7 * y; });
  Canvas canvas(8, 6);
  draw(canvas, *buffer, QRect(0, 0, 4, 3), QSize(4, 3), 0, QTransform::fromScale(2, 2));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.grey(x, y), 40 * (x / 2) + 7 * (y / 2)) << x << "," << y;
}

struct ProjectionCase {
  const char* name;
  DWORD mode;
  int (*expected)(int x, int y);  // device pixel -> grey
};

int level(int x, int y) { return (x * 37 + y * 91) % 251; }

int blockExtreme(int dx, int dy, bool maximum) {
  int best = maximum ? 0 : 255;
  for (int y = 2 * dy; y < 2 * dy + 2; ++y)
    for (int x = 4 * dx; x < 4 * dx + 4; ++x)
      best = maximum ? std::max(best, level(x, y)) : std::min(best, level(x, y));
  return best;
}

class DrawProjectionTest : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(DrawProjectionTest, ShrinkingProjectsTheCoveredPixels) {
  auto buffer = greyPicture(40, 20, level);
  Canvas canvas(10, 10);
  draw(canvas, *buffer, QRect(0, 0, 40, 20), QSize(40, 20), GetParam().mode,
       QTransform::fromScale(0.25, 0.5));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.grey(x, y), GetParam().expected(x, y)) << x << "," << y;
}

const ProjectionCase kProjections[] = {
    {"Plain", 0, [](int x, int y) { return level(4 * x, 2 * y); }},
    {"Maximum", CImageDrawProcessor::modeMaximum, [](int x, int y) { return blockExtreme(x, y, true); }},
    {"Minimum", CImageDrawProcessor::modeMinimum, [](int x, int y) { return blockExtreme(x, y, false); }},
    {"MinimumWinsOverMaximum", CImageDrawProcessor::modeMinimum | CImageDrawProcessor::modeMaximum,
     [](int x, int y) { return blockExtreme(x, y, false); }},
};

INSTANTIATE_TEST_SUITE_P(Modes, DrawProjectionTest, ::testing::ValuesIn(kProjections),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverlayCase {
  const char* name;
  DWORD opacity;
  int maxDistanceFromScreen;  // per channel; -1: compare with the image instead
};

class DrawOverlayTest : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(DrawOverlayTest, OverlayBlendsWithTheScreen) {
  auto buffer = greyPicture(8, 8, [](int, int) { return 250; });
  static DWORD opacity;
  opacity = GetParam().opacity;
  fillSlot(*buffer, CImageBuffer::kOverlaySlot, [](int, int) { return opacity; });
  Canvas canvas(8, 8);
  draw(canvas, *buffer, QRect(0, 0, 8, 8), QSize(8, 8));
  const QRgb p = canvas.image.pixel(3, 3);
  if (GetParam().maxDistanceFromScreen < 0) {
    EXPECT_EQ(qRed(p), 250);
  } else {
    EXPECT_LE(std::abs(qRed(p) - qRed(kBackground)), GetParam().maxDistanceFromScreen);
    EXPECT_LE(std::abs(qBlue(p) - qBlue(kBackground)), GetParam().maxDistanceFromScreen);
  }
}

const OverlayCase kOverlays[] = {
    {"FullOpacityShowsTheScreen", 0xFFFFFFFF, 1},
    {"ZeroShowsTheImage", 0, -1},
    {"HalfBlends", 0x80000000, 128},
};

INSTANTIATE_TEST_SUITE_P(Overlay, DrawOverlayTest, ::testing::ValuesIn(kOverlays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawProcessor, LuminanceHighlightPaintsTheRange) {
  auto buffer = greyPicture(10, 1, [](int x, int) { return 20 * x; });
  Canvas canvas(10, 1);
  CImageDrawProcessor processor;
  processor.SetHighlightRange(0x3C000000, 0x78000000);  // levels 60 to 120
  draw(canvas, *buffer, QRect(0, 0, 10, 1), QSize(10, 1), CImageDrawProcessor::modeHighlight, {}, &processor);
  for (int x = 0; x < 10; ++x) {
    const bool inRange = 20 * x >= 60 && 20 * x <= 120;
    EXPECT_EQ(canvas.image.pixel(x, 0), inRange ? qRgb(255, 0, 0) : qRgb(20 * x, 20 * x, 20 * x)) << x;
  }
}

TEST(DrawProcessor, ObjectsAreOutlinedAndSelectedOnesLightened) {
  auto buffer = greyPicture(12, 8, [](int, int) { return 100; });
  fillSlot(*buffer, CImageBuffer::kLabelSlot,
           [](int x, int y) -> DWORD { return x >= 3 && x < 7 && y >= 2 && y < 5 ? 5 : 0; });
  {
    auto objects = buffer->CreateObjectsScan(false);
    objects->AddObject(5, 3, 2, 7, 5)->m_selected = true;
  }
  Canvas canvas(12, 8);
  draw(canvas, *buffer, QRect(0, 0, 12, 8), QSize(12, 8), CImageDrawProcessor::modeObjects);
  const QRgb red = qRgb(255, 0, 0);
  // Where the label changes towards the next column or row.
  EXPECT_EQ(canvas.image.pixel(2, 3), red);  // left of the object
  EXPECT_EQ(canvas.image.pixel(6, 3), red);  // its last column
  EXPECT_EQ(canvas.image.pixel(4, 1), red);  // above it
  EXPECT_EQ(canvas.image.pixel(4, 4), red);  // its last row
  EXPECT_EQ(canvas.image.pixel(0, 0), qRgb(100, 100, 100));
  // Inside: selected and highlighted, so lighter than the plain grey.
  EXPECT_GT(qRed(canvas.image.pixel(4, 3)), 100);
}

TEST(DrawProcessor, NothingIsDrawnWithoutPictureOrDestination) {
  Canvas canvas(4, 4);
  CImageLuminanceBuffer empty;
  draw(canvas, empty, QRect(0, 0, 4, 4), QSize(4, 4));
  auto buffer = greyPicture(4, 4, [](int, int) { return 1; });
  draw(canvas, *buffer, QRect(), QSize(4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.image.pixel(x, y), kBackground);
}

TEST(DrawProcessor, DiagonalAndMillimetres) {
  CImageDrawProcessor processor;
  const double diagonal = processor.GetDiagonal();
  EXPECT_GT(diagonal, 0);
  EXPECT_EQ(processor.SetDiagonal(-5), diagonal);
  EXPECT_EQ(processor.GetDiagonal(), diagonal);
  double x = 0, y = 0;
  processor.GetPixelsPerMm(x, y, true);
  LONG px = 0, py = 0;
  processor.MmToPixels(10, 20, px, py, true);
  EXPECT_EQ(px, static_cast<LONG>(10 * x));
  EXPECT_EQ(py, static_cast<LONG>(20 * y));
  // With a display target, a larger assumed screen shows fewer pixels per millimetre.
  QImage image(4, 4, QImage::Format_ARGB32);
  QPainter painter(&image);
  processor.SetTarget(&painter, QRect(0, 0, 4, 4), std::nullopt, 0);
  processor.SetDiagonal(diagonal * 2);
  double x2 = 0, y2 = 0;
  processor.GetPixelsPerMm(x2, y2, true);
  EXPECT_NEAR(x2, x / 2, 1e-9);
}

}  // namespace
