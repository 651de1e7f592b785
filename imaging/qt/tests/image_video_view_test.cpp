// The image view shown offscreen and grabbed into a QImage: fit and fixed
// zoom placement checked pixel by pixel, scroll ranges and centring after a
// zoom, the side limit, the display window and the tool window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <string>

#include "imaging/core/ImageLuminanceBuffer.h"
#include "imaging/core/ImageScan.h"
#include "imaging/qt/ImageDrawProcessor.h"
#include "imaging/qt/ImageVideoView.h"

namespace {

// Made once and kept to the end: Qt's own objects must outlive the tests'.
void EnsureApp() {
  static int argc = 1;
  static char name[] = "image_video_view_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Level of pixel (x, y) of the test pictures: distinct across small blocks.
int Level(int x, int y) { return (x * 7 + y * 13) % 251; }

// A grey picture whose physical size makes one image pixel one device pixel at zoom 1.
std::unique_ptr<CImageLuminanceBuffer> Picture(int width, int height) {
  auto buffer = std::make_unique<CImageLuminanceBuffer>();
  buffer->Create(width, height, 1);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < height; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < width; ++x) {
      scan->WriteLuminance(static_cast<DWORD>(Level(x, y)) << 24);
      scan->NextX();
    }
  }
  double ppmX = 0, ppmY = 0;
  CImageDrawProcessor().GetPixelsPerMm(ppmX, ppmY, true);
  buffer->SetPhysicalSize(width / ppmX, height / ppmY);
  return buffer;
}

class ImageVideoViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    view_ = std::make_unique<CImageVideoView>();
    view_->setFrameShape(QFrame::NoFrame);
    view_->resize(400, 300);
    view_->show();
    QApplication::processEvents();
  }

  void Show(CImageBuffer& buffer, DWORD hint = 0) {
    view_->OnUpdate(nullptr, hint, &buffer);
    QApplication::processEvents();
  }

  QImage Grab() const { return view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QSize Client() const { return view_->viewport()->size(); }
  QPoint Scroll() const {
    return {view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value()};
  }

  // Every viewport pixel inside the placement shows the image pixel it maps
  // to; every one outside shows the background.
  void ExpectPicture(const CImageBuffer& buffer) const {
    const QImage image = Grab();
    const QRect place = view_->GetPlacement().translated(-Scroll());
    const QRgb background = view_->viewport()->palette().color(view_->viewport()->backgroundRole()).rgb();
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb got = image.pixel(x, y);
        QRgb want = background;
        if (place.contains(x, y)) {
          const int c =
              static_cast<int>(static_cast<long long>(x - place.left()) * buffer.GetWidth() / place.width());
          const int r =
              static_cast<int>(static_cast<long long>(y - place.top()) * buffer.GetHeight() / place.height());
          const int level = Level(c, r);
          want = qRgb(level, level, level);
        }
        if ((got & 0xFFFFFF) != (want & 0xFFFFFF) && ++mismatches <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got << " not " << want;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  std::unique_ptr<CImageVideoView> view_;
};

TEST_F(ImageVideoViewTest, StartsEmptyAtFitZoomAndPaintsOnlyBackground) {
  EXPECT_EQ(view_->GetBuffer(), nullptr);
  EXPECT_EQ(view_->GetZoom(), CImageVideoView::kFitZoom);
  DWORD low = 1, high = 0;
  view_->GetWindow(low, high);
  EXPECT_EQ(low, 0u);
  EXPECT_EQ(high, 0xFFFFFFFFu);
  EXPECT_EQ(view_->GetLutKind(), 0);
  view_->OnUpdate(nullptr, CImageVideoView::kHintCentre, nullptr);
  EXPECT_TRUE(view_->GetPlacement().isEmpty());
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 0);
  const QImage image = Grab();
  const QRgb background = view_->viewport()->palette().color(view_->viewport()->backgroundRole()).rgb();
  EXPECT_EQ(image.pixel(0, 0), background);
  EXPECT_EQ(image.pixel(399, 299), background);
}

struct FitCase {
  int width, height;
  double zoom;
  QRect placement;
};

class ImageVideoViewFit : public ImageVideoViewTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ImageVideoViewFit, FitsTheViewportCentredOnTheOtherAxis) {
  const FitCase& c = GetParam();
  auto buffer = Picture(c.width, c.height);
  Show(*buffer);
  EXPECT_EQ(view_->GetBuffer(), buffer.get());
  EXPECT_NEAR(view_->GetZoom(), c.zoom, 1e-9);
  EXPECT_EQ(view_->GetPlacement(), c.placement);
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view_->verticalScrollBar()->maximum(), 0);
  ExpectPicture(*buffer);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageVideoViewFit,
                         ::testing::Values(FitCase{100, 50, 4.0, QRect(0, 50, 400, 200)},   // width bound
                                           FitCase{50, 100, 3.0, QRect(125, 0, 150, 300)},  // height bound
                                           FitCase{800, 600, 0.5, QRect(0, 0, 400, 300)},   // shrinks
                                           FitCase{400, 300, 1.0, QRect(0, 0, 400, 300)}),  // exact
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(ImageVideoViewTest, FixedZoomOfASmallPictureIsCentredWithoutScrolling) {
  auto buffer = Picture(60, 40);
  Show(*buffer);
  view_->SetZoom(2.0);
  EXPECT_EQ(view_->GetZoom(), 2.0);
  EXPECT_EQ(view_->GetPlacement(), QRect(140, 110, 120, 80));
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 0);
  ExpectPicture(*buffer);
}

TEST_F(ImageVideoViewTest, ZoomBeyondTheViewportScrollsAndCentresTheGivenPoint) {
  auto buffer = Picture(200, 100);
  Show(*buffer);
  view_->SetZoom(3.0, 120, 60);
  QApplication::processEvents();
  const QSize client = Client();
  EXPECT_EQ(view_->GetPlacement().size(), QSize(600, 300));
  EXPECT_EQ(view_->GetPlacement().left(), 0);
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 600 - client.width());
  EXPECT_EQ(view_->verticalScrollBar()->maximum(), std::max(0, 300 - client.height()));
  EXPECT_EQ(view_->horizontalScrollBar()->pageStep(), client.width());
  // Image point 120 lies at content x 360, in the viewport's middle.
  EXPECT_EQ(Scroll().x(), 360 - client.width() / 2);
  ExpectPicture(*buffer);
}

TEST_F(ImageVideoViewTest, PartialRepaintMatchesTheWholePicture) {
  auto buffer = Picture(150, 120);
  Show(*buffer);
  view_->SetZoom(3.0, 70, 55);
  QApplication::processEvents();
  const QImage whole = Grab();
  // Regions straddling the picture's edges, its inside and the background.
  for (const QRect& region :
       {QRect(13, 7, 51, 33), QRect(200, 150, 1, 1), QRect(0, 0, 5, Client().height())}) {
    const QImage part = view_->viewport()->grab(region).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(part, whole.copy(region)) << region.x() << "," << region.y();
  }
}

TEST_F(ImageVideoViewTest, CentringIsClampedToTheScrollRange) {
  auto buffer = Picture(200, 200);
  Show(*buffer);
  view_->SetZoom(4.0, 199, 0);
  QApplication::processEvents();
  EXPECT_EQ(Scroll().x(), view_->horizontalScrollBar()->maximum());
  EXPECT_EQ(Scroll().y(), 0);
  ExpectPicture(*buffer);
}

TEST_F(ImageVideoViewTest, ZoomWithoutCentreKeepsTheImagePointUnderTheMiddle) {
  auto buffer = Picture(200, 150);
  Show(*buffer);
  view_->SetZoom(4.0, 50, 40);
  QApplication::processEvents();
  const double middleX = (Scroll().x() + Client().width() / 2.0) / 4.0;
  view_->SetZoom(8.0);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(view_->GetCentre().x(), middleX);
  EXPECT_NEAR((Scroll().x() + Client().width() / 2.0) / 8.0, middleX, 0.1);
}

TEST_F(ImageVideoViewTest, UnchangedZoomLeavesTheScrollPosition) {
  auto buffer = Picture(200, 200);
  Show(*buffer);
  view_->SetZoom(3.0, 100, 100);
  const QPoint before = Scroll();
  view_->SetZoom(3.0, 0, 0);
  EXPECT_EQ(Scroll(), before);
}

TEST_F(ImageVideoViewTest, ZoomStepMultipliesAndDividesByOneAndAHalf) {
  auto buffer = Picture(40, 30);
  Show(*buffer);
  view_->SetZoom(2.0);
  view_->ZoomStep(true);
  EXPECT_DOUBLE_EQ(view_->GetZoom(), 3.0);
  EXPECT_EQ(view_->GetPlacement().size(), QSize(120, 90));
  view_->ZoomStep(false);
  view_->ZoomStep(false);
  EXPECT_NEAR(view_->GetZoom(), 2.0 / 1.5, 1e-12);
}

TEST_F(ImageVideoViewTest, ZoomToRectFillsTheViewportWithTheRectangle) {
  auto buffer = Picture(400, 300);
  Show(*buffer);
  ASSERT_DOUBLE_EQ(view_->GetZoom(), 1.0);
  // A quarter of the viewport around image point (150, 100).
  view_->ZoomToRect(QRect(100, 75, 100, 50));
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(view_->GetZoom(), 4.0);
  EXPECT_DOUBLE_EQ(view_->GetCentre().x(), 150.0);
  EXPECT_DOUBLE_EQ(view_->GetCentre().y(), 100.0);
  EXPECT_EQ(Scroll().x(), 600 - Client().width() / 2);
  ExpectPicture(*buffer);
  const double zoom = view_->GetZoom();
  view_->ZoomToRect(QRect());  // empty: nothing to zoom to
  EXPECT_EQ(view_->GetZoom(), zoom);
}

TEST_F(ImageVideoViewTest, FitHintResetsAFixedZoom) {
  auto buffer = Picture(100, 75);
  Show(*buffer);
  view_->SetZoom(10.0);
  view_->OnUpdate(nullptr, CImageVideoView::kHintFitZoom, nullptr);
  EXPECT_DOUBLE_EQ(view_->GetZoom(), 4.0);
  EXPECT_EQ(view_->GetPlacement(), QRect(0, 0, 400, 300));
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ImageVideoViewTest, NonPositiveZoomFitsInsteadOfCollapsing) {
  auto buffer = Picture(100, 75);
  Show(*buffer);
  view_->SetZoom(2.0);
  view_->SetZoom(0.0);
  EXPECT_DOUBLE_EQ(view_->GetZoom(), 4.0);
  view_->SetZoom(-0.5);
  EXPECT_DOUBLE_EQ(view_->GetZoom(), 4.0);
}

TEST_F(ImageVideoViewTest, LargerSideIsLimitedToTwentyThousandPixels) {
  auto buffer = Picture(10000, 4);
  Show(*buffer);
  view_->SetZoom(4.0);
  EXPECT_DOUBLE_EQ(view_->GetZoom(), 2.0);
  EXPECT_EQ(view_->GetPlacement().size(), QSize(20000, 8));
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 20000 - Client().width());
}

TEST_F(ImageVideoViewTest, SidesAreAtLeastOnePixel) {
  auto buffer = Picture(1000, 2);
  Show(*buffer);
  view_->SetZoom(0.01);
  EXPECT_EQ(view_->GetPlacement().size(), QSize(10, 1));
}

TEST_F(ImageVideoViewTest, ResizingKeepsTheZoomAndRecentresThePlacement) {
  auto buffer = Picture(100, 50);
  Show(*buffer);
  view_->SetZoom(2.0);
  view_->resize(300, 300);
  QApplication::processEvents();
  EXPECT_EQ(view_->GetZoom(), 2.0);
  EXPECT_EQ(view_->GetPlacement(), QRect(50, 100, 200, 100));
  ExpectPicture(*buffer);
}

TEST_F(ImageVideoViewTest, PictureWithoutPhysicalSizeUsesTheAssumedDensity) {
  auto buffer = Picture(72, 36);
  buffer->SetPhysicalSize(0, 0);  // 72 dots per inch then
  Show(*buffer);
  view_->SetZoom(1.0);
  double ppmX = 0, ppmY = 0;
  CImageDrawProcessor().GetPixelsPerMm(ppmX, ppmY, true);
  EXPECT_EQ(view_->GetPlacement().width(), static_cast<int>(ppmX * 25.4 + 1e-6));
}

TEST_F(ImageVideoViewTest, DisplayWindowStretchesTheShownLevels) {
  auto buffer = std::make_unique<CImageLuminanceBuffer>();
  buffer->Create(4, 4, 1);
  auto scan = buffer->CreateScan();
  for (int y = 0; y < 4; ++y) {
    scan->MoveTo(0, y);
    for (int x = 0; x < 4; ++x) {
      scan->WriteLuminance(0x60000000);
      scan->NextX();
    }
  }
  Show(*buffer);
  EXPECT_EQ(qRed(Grab().pixel(200, 150)), 0x60);
  view_->SetWindow(0x40000000, 0x80000000);
  DWORD low = 0, high = 0;
  view_->GetWindow(low, high);
  EXPECT_EQ(low, 0x40000000u);
  EXPECT_EQ(high, 0x80000000u);
  EXPECT_NEAR(qRed(Grab().pixel(200, 150)), 0x80, 1);
  view_->SetLutKind(1);
  EXPECT_EQ(view_->GetLutKind(), 1);
  EXPECT_NE(Grab().pixel(200, 150), qRgb(0x80, 0x80, 0x80));
}

TEST_F(ImageVideoViewTest, OnlyImageBuffersBecomeTheBuffer) {
  auto buffer = Picture(10, 10);
  Show(*buffer);
  CImageDrawProcessor notABuffer;
  view_->OnUpdate(nullptr, 0, &notABuffer);
  EXPECT_EQ(view_->GetBuffer(), buffer.get());
  EXPECT_FALSE(view_->AttachTool(&notABuffer, 0));
  view_->OnUpdate(nullptr, CImageVideoView::kHintAttachTool, &notABuffer);
  EXPECT_EQ(view_->GetBuffer(), buffer.get());
}

TEST_F(ImageVideoViewTest, ToolWindowIsCreatedOnceVisibleAndOnTop) {
  int made = 0;
  DWORD passed = 0;
  view_->CreateToolWindow();  // no class stored: nothing
  EXPECT_EQ(view_->GetToolWindow(), nullptr);
  view_->SetToolClass(
      [&](QWidget* parent, DWORD value) {
        ++made;
        passed = value;
        return new QWidget(parent);
      },
      42);
  view_->CreateToolWindow();
  view_->CreateToolWindow();
  EXPECT_EQ(made, 1);
  EXPECT_EQ(passed, 42u);
  QWidget* tool = view_->GetToolWindow();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->parentWidget(), view_.get());
  EXPECT_TRUE(tool->isVisible());
  EXPECT_EQ(view_->children().last(), tool);

  QPointer<QWidget> guard(tool);
  view_.reset();
  EXPECT_TRUE(guard.isNull());
}

TEST_F(ImageVideoViewTest, ToolWindowThatDeletesItselfIsForgotten) {
  view_->SetToolClass([](QWidget* parent, DWORD) { return new QWidget(parent); }, 0);
  view_->CreateToolWindow();
  delete view_->GetToolWindow();
  EXPECT_EQ(view_->GetToolWindow(), nullptr);
  view_->CreateToolWindow();
  EXPECT_NE(view_->GetToolWindow(), nullptr);
  view_->OnUpdate(nullptr, CImageVideoView::kHintDropTool, nullptr);
  EXPECT_EQ(view_->GetToolWindow(), nullptr);
}

TEST_F(ImageVideoViewTest, FactoryWithoutAWindowLeavesNone) {
  view_->SetToolClass([](QWidget*, DWORD) -> QWidget* { return nullptr; }, 0);
  view_->CreateToolWindow();
  EXPECT_EQ(view_->GetToolWindow(), nullptr);
}

}  // namespace
