/*
 * Paints a toolbar button's image from a few lines and filled shapes, chosen by command id.
 * toolbarIcon picks a small drawing function for the id and hands it to drawn, which supplies a
 * transparent pixmap and a painter with a black pen. The helper shapes set their own brush but
 * mostly inherit the pen, so a caller recolours outlines by changing the pen first. Each image
 * gets a new painter, so no pen, brush or font carries over to another icon.
 */
#include "gui/frame/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

#include "gui/frame/CommandIds.h"

namespace qrn::gui {
namespace {

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kFolder(255, 204, 0);
const QColor kBlue(0, 0, 160);
const QColor kGrey(128, 128, 128);
const QColor kBrass(192, 160, 0);

QIcon drawn(const std::function<void(QPainter&)>& draw) {
  QPixmap image(kToolbarImageWidth, kToolbarImageHeight);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(kInk);
  draw(painter);
  // Painting has to end before the pixmap is handed to the icon, because a pixmap should not be
  // copied while a painter is active on it.
  painter.end();
  return QIcon(image);
}

// w and h are distances between the outline's edge pixels, not pixel counts: page(p, 2, 0, 11, 14)
// covers columns 2 to 13 and rows 0 to 14, the full image height. The top right corner is folded
// by 4 pixels.
void page(QPainter& p, int x, int y, int w, int h) {
  QPolygon outline(
      {QPoint(x, y), QPoint(x + w - 4, y), QPoint(x + w, y + 4), QPoint(x + w, y + h), QPoint(x, y + h)});
  p.setBrush(kPaper);
  p.drawPolygon(outline);
  p.drawLine(x + w - 4, y, x + w - 4, y + 4);
  p.drawLine(x + w - 4, y + 4, x + w, y + 4);
}

// Rows are two pixels apart, so y = 4 with count = 5 draws at 4, 6, 8, 10 and 12.
void lines(QPainter& p, int x, int y, int w, int count) {
  for (int i = 0; i < count; ++i) p.drawLine(x, y + 2 * i, x + w, y + 2 * i);
}

void padlock(QPainter& p, const QColor& body) {
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse. Its
  // ends lie at y = 6, where the two short lines carry the shackle down to the body.
  p.drawArc(4, 1, 8, 10, 0, 180 * 16);
  p.drawLine(4, 6, 4, 7);
  p.drawLine(12, 6, 12, 7);
  p.setBrush(body);
  p.drawRect(3, 7, 10, 7);
  p.drawPoint(8, 10);
}

// Leaves its font and pen set on the painter, so shapes that need the black outline have to be
// drawn before it.
void questionMark(QPainter& p, const QColor& colour) {
  QFont font = p.font();
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(QRect(0, 0, kToolbarImageWidth, kToolbarImageHeight), Qt::AlignCenter, QStringLiteral("?"));
}

void floppy(QPainter& p, const QColor& colour) {
  p.setBrush(colour);
  p.drawRect(1, 1, 13, 13);
  p.setBrush(kPaper);
  p.drawRect(4, 1, 7, 5);
  p.setBrush(kGrey);
  p.drawRect(4, 9, 7, 5);
}

void arrowDown(QPainter& p, int x, int y) {
  p.setBrush(QColor(0, 128, 0));
  p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 6, y), QPoint(x + 3, y + 4)}));
}

}  // namespace

QIcon toolbarIcon(int commandId) {
  switch (commandId) {
    case ID_FILE_NEW:
      return drawn([](QPainter& p) { page(p, 2, 0, 11, 14); });
    case ID_FILE_OPEN:
      return drawn([](QPainter& p) {
        p.setBrush(kFolder);
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        p.setBrush(QColor(255, 232, 128));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
      });
    case ID_FILE_SAVE:
      return drawn([](QPainter& p) { floppy(p, kBlue); });
    case ID_EDIT_CUT:
      return drawn([](QPainter& p) {
        p.drawLine(5, 0, 10, 9);
        p.drawLine(10, 0, 5, 9);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(1, 9, 5, 5);
        p.drawEllipse(9, 9, 5, 5);
      });
    case ID_EDIT_COPY:
      return drawn([](QPainter& p) {
        page(p, 1, 0, 8, 10);
        page(p, 6, 4, 8, 10);
      });
    case ID_EDIT_PASTE:
      return drawn([](QPainter& p) {
        p.setBrush(kBrass);
        p.drawRect(1, 2, 10, 12);
        p.setBrush(kGrey);
        p.drawRect(4, 0, 4, 3);
        page(p, 7, 6, 8, 8);
      });
    case ID_EDIT_LOCK_TB:
      return drawn([](QPainter& p) { padlock(p, kBrass); });
    case ID_EDIT_HIDE_TB:
      return drawn([](QPainter& p) {
        // Set before the call because padlock takes its outline from the current pen.
        p.setPen(kGrey);
        padlock(p, QColor(224, 224, 224));
      });
    case ID_EDIT_PROMPT_TB:
      return drawn([](QPainter& p) {
        p.setBrush(kPaper);
        p.drawRoundedRect(0, 0, 15, 11, 3, 3);
        p.drawPolygon(QPolygon({QPoint(3, 11), QPoint(7, 11), QPoint(3, 14)}));
        questionMark(p, kBlue);
      });
    case ID_GENERATE_INSTALL_FILES_TB:
      return drawn([](QPainter& p) {
        page(p, 1, 0, 9, 12);
        lines(p, 3, 5, 4, 3);
        arrowDown(p, 9, 10);
      });
    case ID_GENERATE_MEDIA_TB:
      return drawn([](QPainter& p) {
        floppy(p, kGrey);
        arrowDown(p, 9, 10);
      });
    case ID_GENERATE_REPORT_TB:
      return drawn([](QPainter& p) {
        page(p, 2, 0, 11, 14);
        lines(p, 4, 4, 6, 5);
      });
    case ID_HELP_TOPICS:
      return drawn([](QPainter& p) {
        p.setBrush(QColor(255, 255, 192));
        p.drawEllipse(0, 0, 15, 14);
        questionMark(p, kBlue);
      });
    default:
      return {};
  }
}

}  // namespace qrn::gui
