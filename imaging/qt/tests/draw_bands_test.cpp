// Drawing in bands: the band height rule, and a picture drawn band by band on
// a device that is no raster display (a QPicture, or a recording device)
// looks exactly like the one-shot drawing into an image.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>

#include "imaging/core/ImageRgbBuffer.h"
#include "imaging/core/ImageScan.h"
#include "imaging/qt/ImageDrawProcessor.h"

namespace {

constexpr QRgb kBackground = 0xFF204060;

void ensureApplication() {
  // Picture devices take their resolution from the application's screen.
  static int argc = 1;
  static char name[] = "draw_bands_test";
  static char* argv[] = {name, nullptr};
  if (!qGuiApp) new QGuiApplication(argc, argv);  // lives for the whole test run
}

std::unique_ptr<CImageBuffer> colourPicture(int width, int height) {
  auto buffer = std::make_unique<CImageRgbBuffer>();
  buffer->Create(width, height, 1);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      scan->WriteRGB(static_cast<DWORD>(x * 7 % 256) << 24, static_cast<DWORD>(y * 5 % 256) << 24,
                     static_cast<DWORD>((x ^ y) % 256) << 24);
      scan->NextX();
    }
  }
  return buffer;
}

// Keeps every image a painter draws, with its place; draws nothing else.
class RecordingEngine : public QPaintEngine {
 public:
  struct Drawn {
    QRectF target;
    QImage image;
  };
  std::vector<Drawn> drawn;

  RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags) override {
    drawn.push_back({r, image.copy(source.toAlignedRect())});
  }
  Type type() const override { return QPaintEngine::User; }
};

// A device of unknown kind, as a printer driver or a document writer is.
class RecordingDevice : public QPaintDevice {
 public:
  RecordingDevice(int width, int height) : width_(width), height_(height) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  const std::vector<RecordingEngine::Drawn>& drawn() const { return engine_.drawn; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth:
        return width_;
      case PdmHeight:
        return height_;
      case PdmWidthMM:
        return width_ * 254 / 960;
      case PdmHeightMM:
        return height_ * 254 / 960;
      case PdmNumColors:
        return 0x7FFFFFFF;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  int width_, height_;
  mutable RecordingEngine engine_;
};

// A picture larger than the reference frame, so the destination is the clip.
constexpr int kClipWidth = 200, kClipHeight = 300;

void drawOnto(QPaintDevice& device, CImageBuffer& buffer) {
  QPainter painter(&device);
  CImageDrawProcessor draw;
  draw.AddInput(&buffer);
  draw.SetReferenceSize(kClipWidth, kClipHeight);
  draw.SetTarget(&painter, QRect(0, 0, kClipWidth, kClipHeight), std::nullopt, 0);
  EXPECT_EQ(draw.Process(), 0);
}

QImage canvas() {
  QImage image(kClipWidth, kClipHeight, QImage::Format_ARGB32);
  image.fill(kBackground);
  return image;
}

QImage oneShot(CImageBuffer& buffer) {
  QImage image = canvas();
  drawOnto(image, buffer);
  return image;
}

struct BandCase {
  int clipWidth, clipHeight, band;
};

// Row bytes are 3 x width + 3 rounded down to a multiple of 4.
const BandCase kNonRasterBands[] = {
    {200, 300, 106},   // 600 bytes a row
    {1, 50, 50},       // 4 bytes: at most the clip height
    {10, 5000, 2000},  // 33 rounds down to 32
    {30000, 10, 1},    // a row over the budget still gets one row
    {21333, 10, 1},    // exactly the budget
    {5333, 10, 4},     // 16000 bytes
};

TEST(DrawBands, HeightFollowsTheRowBudgetOffTheScreen) {
  ensureApplication();
  QPicture picture;
  for (const BandCase& c : kNonRasterBands) {
    EXPECT_EQ(CImageDrawProcessor::BandHeight(&picture, c.clipWidth, c.clipHeight), c.band) << c.clipWidth;
    EXPECT_EQ(CImageDrawProcessor::BandHeight(nullptr, c.clipWidth, c.clipHeight), c.band) << c.clipWidth;
  }
}

TEST(DrawBands, RasterDisplayDrawsTheWholeClip) {
  QImage image(4, 4, QImage::Format_ARGB32);
  EXPECT_EQ(CImageDrawProcessor::BandHeight(&image, 30000, 700), 700);
  EXPECT_EQ(CImageDrawProcessor::BandHeight(&image, 200, 300), 300);
}

TEST(DrawBands, PictureReplayMatchesTheOneShotDrawing) {
  ensureApplication();
  auto buffer = colourPicture(kClipWidth + 40, kClipHeight + 20);
  QPicture picture;
  drawOnto(picture, *buffer);
  QImage replayed = canvas();
  {
    QPainter painter(&replayed);
    painter.drawPicture(0, 0, picture);
  }
  const QImage expected = oneShot(*buffer);
  ASSERT_NE(expected, canvas()) << "the picture was drawn";
  EXPECT_EQ(replayed, expected);
}

TEST(DrawBands, UnknownDeviceGetsBandsOfTheRuleAndTheSamePixels) {
  ensureApplication();
  auto buffer = colourPicture(kClipWidth + 40, kClipHeight + 20);
  RecordingDevice device(kClipWidth, kClipHeight);
  drawOnto(device, *buffer);
  const int band = CImageDrawProcessor::BandHeight(&device, kClipWidth, kClipHeight);
  ASSERT_EQ(band, 106);
  const auto& drawn = device.drawn();
  ASSERT_EQ(drawn.size(), 3u);  // 106 + 106 + 88 rows
  QImage replayed = canvas();
  {
    QPainter painter(&replayed);
    int top = 0;
    for (const auto& d : drawn) {
      EXPECT_EQ(d.target.toRect(), QRect(0, top, kClipWidth, std::min(band, kClipHeight - top)));
      painter.drawImage(d.target, d.image);
      top += d.image.height();
    }
    EXPECT_EQ(top, kClipHeight);
  }
  EXPECT_EQ(replayed, oneShot(*buffer));
}

}  // namespace
