// Rows drawn from the items, rendered into images: highlight colours with and
// without the focus, disabled rows, a cell's own colour and bold font, centred
// images, header images; item tips for truncated cells only; a change to one
// item repainting only its row.

#include <QHeaderView>
#include <QPaintEvent>
#include <QToolTip>
#include <cstdlib>

#include "gui/treelist/ItemTip.h"
#include "gui/treelist/tests/TreeListFixture.h"

namespace {

// Renders the control offscreen and judges it by its pixels. Each palette role under test gets a
// colour far from the others, so a sampled or counted pixel tells which role painted it. The
// fixture installs that palette and a small image list, then tests change items through the
// control, grab the viewport and look at cell rectangles taken from the view. The item tip tests
// use the same setup and also ask for the tip's data and window.
const QColor kBase(255, 255, 255);
const QColor kText(0, 0, 0);
const QColor kHighlight(0, 0, 200);
const QColor kHighlightText(255, 255, 0);
const QColor kButton(200, 200, 160);
const QColor kShadow(0, 160, 0);
const QColor kImage(200, 0, 200);

// Each channel is compared on its own, since smoothed glyph edges blend text and background. With
// a tolerance of 60, (200, 200, 55) still counts as (255, 255, 0).
bool Near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class DrawingTest : public TreeListFixture {
 protected:
  void SetUp() override {
    // The base setup has to run first, as it creates the control that gets the palette and images.
    TreeListFixture::SetUp();
    QPalette palette = ctrl_->palette();
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Text, kText);
    palette.setColor(QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::HighlightedText, kHighlightText);
    palette.setColor(QPalette::Button, kButton);
    palette.setColor(QPalette::Dark, kShadow);
    ctrl_->setPalette(palette);
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(Qt::white);  // the mask colour
    // An 8 by 8 block in the middle leaves a 4-pixel border in the mask colour on every side.
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x) square.setPixelColor(x, y, kImage);
    images_ = CImageList::FromBitmap(square, 16, QColor(Qt::white));
    // The control gets a pointer, so the list is a member: the window is destroyed in TearDown,
    // before the fixture's members.
    ctrl_->SetItemImageList(&images_, TVSIL_NORMAL);
    QApplication::processEvents();
  }

  QImage Render() {
    // Pending changes and repaints are handled first, so that the image shows the current state.
    QApplication::processEvents();
    return Viewport()->grab().toImage();
  }

  // Pixels of a cell's text area near a colour.
  static int CountNear(const QImage& image, const QRect& area, QColor color, int tolerance = 60) {
    int count = 0;
    // QRect's right and bottom are the last pixels inside, hence the inclusive loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (Near(image.pixelColor(x, y), color, tolerance)) ++count;
    return count;
  }

  // One pixel less on each side keeps grid lines out of the counts.
  QRect Cell(int row, int column) const { return View()->ColumnRect(row, column).adjusted(1, 1, -1, -1); }
  QColor Background(const QImage& image, int row, int column) const {
    const QRect cell = View()->ColumnRect(row, column);
    // Near the top right corner, clear of short left-aligned text and of the grid line on the last
    // pixel column.
    return image.pixelColor(cell.right() - 3, cell.top() + 2);
  }

  CImageList images_;
};

TEST_F(DrawingTest, FocusedSelectionUsesTheHighlightColours) {
  ctrl_->SelectCaret(items_[1]);
  ASSERT_TRUE(View()->hasFocus());
  const QImage image = Render();
  EXPECT_EQ(Background(image, 1, 1), kHighlight);
  // Column 3 has no cell in this row, so the highlight has to reach beyond the cells that were
  // set.
  EXPECT_EQ(Background(image, 1, 3), kHighlight);  // full-row highlight
  EXPECT_EQ(Background(image, 0, 1), kBase);
  EXPECT_GT(CountNear(image, Cell(1, 1), kHighlightText), 5);
  // The tighter tolerance keeps blended edge pixels from passing as plain text colour.
  EXPECT_EQ(CountNear(image, Cell(1, 1), kText, 30), 0);
}

TEST_F(DrawingTest, UnfocusedSelectionUsesTheButtonFace) {
  ctrl_->SelectCaret(items_[1]);
  // Focus moves to another widget in the same window. The selection must stay visible, but in the
  // Button colour and with ordinary text.
  other_->setFocus();
  ASSERT_FALSE(View()->hasFocus());
  const QImage image = Render();
  EXPECT_EQ(Background(image, 1, 1), kButton);
  EXPECT_EQ(Background(image, 0, 1), kBase);
  EXPECT_GT(CountNear(image, Cell(1, 1), kText, 30), 5);
  EXPECT_EQ(CountNear(image, Cell(1, 1), kHighlightText, 30), 0);
}

TEST_F(DrawingTest, WithoutFullRowHighlightOnlyColumn0IsHighlighted) {
  ctrl_->ModifyExtendedStyle(TVOXS_FULLROWSEL, 0);
  // The fixture gives column 0 a width of 0, which leaves nothing to sample.
  ctrl_->SetColumnWidth(0, 60);
  ctrl_->SelectCaret(items_[1]);
  const QImage image = Render();
  EXPECT_EQ(Background(image, 1, 0), kHighlight);
  EXPECT_EQ(Background(image, 1, 1), kBase);
}

TEST_F(DrawingTest, DisabledRowsUseTheButtonShadowOverTheirOwnColour) {
  // Two rows get the same colour and only one is disabled. The enabled row proves that the colour
  // is drawn at all, so its absence from the other means something.
  ctrl_->SetCell(items_[2], 1, OX_SUBITEM_COLOR, QString(), -1, nullptr, QColor(220, 0, 0));
  ctrl_->SetCell(items_[3], 1, OX_SUBITEM_COLOR, QString(), -1, nullptr, QColor(220, 0, 0));
  ctrl_->DisableItem(items_[3], true);
  const QImage image = Render();
  EXPECT_GT(CountNear(image, Cell(2, 1), QColor(220, 0, 0)), 5);
  EXPECT_GT(CountNear(image, Cell(3, 1), kShadow), 5);
  EXPECT_EQ(CountNear(image, Cell(3, 1), QColor(220, 0, 0), 40), 0);
}

TEST_F(DrawingTest, ABoldCellDrawsHeavierThanTheSameTextPlain) {
  ctrl_->SetCellText(items_[0], 1, "Same text here");
  ctrl_->SetCellText(items_[1], 1, "Same text here");
  QFont bold = ctrl_->font();
  bold.setBold(true);
  ctrl_->SetCell(items_[1], 1, OX_SUBITEM_FONT, QString(), -1, &bold);
  const QImage image = Render();
  // The wide tolerance also counts the grey edge pixels, where much of a bold stroke's extra
  // weight can lie.
  const int plain = CountNear(image, Cell(0, 1), kText, 120);
  const int heavy = CountNear(image, Cell(1, 1), kText, 120);
  EXPECT_GT(plain, 10);
  // Bold must exceed plain by a fifth: 50 plain pixels call for more than 60.
  EXPECT_GT(heavy, plain + plain / 5);
}

TEST_F(DrawingTest, ACellImageWithoutTextIsCentred) {
  ctrl_->SetCell(items_[2], 3, OX_SUBITEM_IMAGE, QString(), 0);
  const QImage image = Render();
  const QRect cell = View()->ColumnRect(2, 3);
  EXPECT_EQ(image.pixelColor(cell.center()), kImage);
  EXPECT_EQ(image.pixelColor(cell.left() + 4, cell.center().y()), kBase);
  // In the 100-pixel column the image starts at 42 and its block covers 46 to 53. The centre, 49,
  // is inside the block, while 43 is inside the image but in its masked border.
  EXPECT_EQ(image.pixelColor(cell.center().x() - 6, cell.center().y()), kBase);  // the mask is transparent
}

TEST_F(DrawingTest, AHeaderImageIsCentredInItsSection) {
  // An empty title with image index 0, so that the image alone decides where it is placed.
  ctrl_->AddColumn(4, {"", 40, LVCFMT_LEFT, 0});
  QApplication::processEvents();
  QHeaderView* header = View()->header();
  const QImage image = header->grab().toImage();
  const int x = header->sectionViewportPosition(4) + header->sectionSize(4) / 2;
  EXPECT_EQ(image.pixelColor(x, header->height() / 2), kImage);
}

TEST_F(DrawingTest, AChangeToOneItemRepaintsOnlyItsRow) {
  struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      // Answering false lets the viewport go on to paint as usual.
      return false;
    }
  } recorder;
  // Repaints left over from the setup must be done before recording starts, or they would count as
  // caused by the change.
  QApplication::processEvents();
  Viewport()->installEventFilter(&recorder);
  ctrl_->SetCellText(items_[3], 2, "changed");
  QApplication::processEvents();
  Viewport()->removeEventFilter(&recorder);
  ASSERT_FALSE(recorder.painted.isEmpty());
  const QRect row = View()->RowRect(3);
  // Only top and bottom are checked, because a row's repaint may reach past its right end.
  EXPECT_GE(recorder.painted.boundingRect().top(), row.top());
  EXPECT_LE(recorder.painted.boundingRect().bottom(), row.bottom());
}

class ItemTipTest : public DrawingTest {};

TEST_F(ItemTipTest, ATruncatedCellShowsItsWholeTextInItsFontAndColour) {
  const QString text = "A text far too long to fit into this cell";
  QFont bold = ctrl_->font();
  bold.setBold(true);
  // The flags say which arguments apply; the image index of -1 is not among them.
  ctrl_->SetCell(items_[2], 2, OX_SUBITEM_TEXT | OX_SUBITEM_FONT | OX_SUBITEM_COLOR, text, -1, &bold,
                 QColor(0, 0, 150));
  const QPoint point = CellPoint(2, 2);
  const auto info = ctrl_->GetItemTipInfo(point);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->text, text);
  EXPECT_TRUE(info->font.bold());
  EXPECT_EQ(info->color, QColor(0, 0, 150));
  EXPECT_EQ(info->rect, View()->CellTextArea(items_[2], 2, 2));

  // Resting on the cell shows the tip over it.
  QTest::mouseMove(Viewport(), point);
  // Raising the timer's signal directly spares the wait. The mouse move comes first because the
  // timeout itself carries no point.
  QMetaObject::invokeMethod(View()->ItemTipTimer(), "timeout");
  CItemTip* tip = View()->ItemTipWindow();
  ASSERT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->Info().text, text);
  // The tip's corner lies on the cell's text area, in screen coordinates, and the tip grows to the
  // width the bold text needs.
  EXPECT_EQ(tip->pos(), Viewport()->mapToGlobal(info->rect.topLeft()));
  EXPECT_GE(tip->width(), QFontMetrics(bold).horizontalAdvance(text));
  const QImage shot = tip->grab().toImage();
  EXPECT_GT(CountNear(shot, shot.rect(), QColor(0, 0, 150), 40), 5);
}

TEST_F(ItemTipTest, ACellThatFitsShowsNoTip) {
  // The fixture's "value 1" is short enough for the 120-pixel column.
  const QPoint point = CellPoint(1, 2);
  EXPECT_FALSE(ctrl_->GetItemTipInfo(point).has_value());
  View()->ShowItemTipAt(point);
  EXPECT_FALSE(View()->ItemTipWindow()->isVisible());
}

TEST_F(ItemTipTest, NoTipOffRowsOnEmptyCellsOrWithoutTheStyle) {
  // This cell would qualify for a tip, so in the last check only the missing style can be what
  // holds it back.
  ctrl_->SetCellText(items_[1], 2, "A text far too long to fit into this cell");
  EXPECT_FALSE(ctrl_->GetItemTipInfo(BelowLastRow()).has_value());
  EXPECT_FALSE(ctrl_->GetItemTipInfo(CellPoint(1, 3)).has_value());  // no cell there
  ctrl_->ModifyExtendedStyle(TVOXS_ITEMTIPS, 0);
  View()->ShowItemTipAt(CellPoint(1, 2));
  EXPECT_FALSE(View()->ItemTipWindow()->isVisible());
}

TEST_F(ItemTipTest, ADisabledItemsTipUsesTheButtonShadow) {
  ctrl_->SetCellText(items_[1], 2, "A text far too long to fit into this cell");
  ctrl_->DisableItem(items_[1], true);
  const auto info = ctrl_->GetItemTipInfo(CellPoint(1, 2));
  ASSERT_TRUE(info.has_value());
  // The cell has no colour of its own; the disabled state alone selects the Dark role.
  EXPECT_EQ(info->color, kShadow);
}

}  // namespace

namespace {

// Offers help only over a row, so a help text in the tooltip also shows that the point was passed
// on correctly.
class HelpTipCtrl : public CTreeListCtrl {
 public:
  std::optional<QString> GetHelpTipText(const QPoint& point) const override {
    return HitTestRow(point) >= 0 ? std::optional<QString>("help for the row") : std::nullopt;
  }
};

TEST_F(DrawingTest, HelpTipsShowAtThePointerBesideAnItemTip) {
  auto* ctrl = new HelpTipCtrl();
  ASSERT_TRUE(ctrl->Create(kPaneTreeStyle, QRect(0, 0, 300, 100), window_.get(), 131, kPaneExtendedStyle));
  // The column is narrow enough to cut the text, so the same point qualifies for an item tip and a
  // help tip at once.
  ctrl->AddColumn(1, {"Value", 60, LVCFMT_LEFT, -1});
  HTREEITEM item = ctrl->AddItem("one");
  ctrl->SetCell(item, 1, OX_SUBITEM_TEXT, "A text far too long to fit into this cell");
  QApplication::processEvents();
  QWidget* viewport = ctrl->View()->viewport();
  const QPoint point = ctrl->View()->ColumnRect(0, 1).center();
  ctrl->View()->ShowItemTipAt(point);
  // The help event is sent straight to the viewport, without waiting for Qt's own tooltip delay.
  QHelpEvent help(QEvent::ToolTip, point, viewport->mapToGlobal(point));
  QApplication::sendEvent(viewport, &help);
  EXPECT_EQ(QToolTip::text(), "help for the row");
  EXPECT_TRUE(ctrl->View()->ItemTipWindow()->isVisible());
  // The tooltip is shared by the whole application and would otherwise stay up for later tests.
  QToolTip::hideText();
}

}  // namespace
