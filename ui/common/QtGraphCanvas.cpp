/*
 * Draws graphs through a borrowed QPainter. The canvas saves the painter's state and sets a
 * 10-pixel DejaVu Sans font when made, and restores that state when destroyed, so pens, fonts and
 * transforms set after it was made stay out of the caller's later painting.
 */
#include "ui/common/QtGraphCanvas.h"

#include <QFontMetrics>

// Example: 0x000000FF gives red, because the lowest byte is red.
QColor GraphColour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

namespace {

QFont GraphFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(10);
  return font;
}

}  // namespace

int GraphTextWidth(const std::string& text) {
  return QFontMetrics(GraphFont()).horizontalAdvance(QString::fromStdString(text));
}

TQtGraphCanvas::TQtGraphCanvas(QPainter& painter, int width, int height)
    : painter_(painter), width_(width), height_(height) {
  painter_.save();
  painter_.setFont(GraphFont());
}

TQtGraphCanvas::~TQtGraphCanvas() { painter_.restore(); }

int TQtGraphCanvas::TextHeight() const { return painter_.fontMetrics().height(); }

int TQtGraphCanvas::TextWidth(const std::string& text) const {
  return painter_.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

void TQtGraphCanvas::Clear(uint32_t color) { painter_.fillRect(QRect(0, 0, width_, height_), GraphColour(color)); }

void TQtGraphCanvas::Line(int x1, int y1, int x2, int y2, uint32_t color, int width, bool dashed) {
  QPen pen(GraphColour(color));
  // Widths below 1 are drawn 1 pixel wide; flat caps end the line at its endpoints.
  pen.setWidth(width < 1 ? 1 : width);
  pen.setStyle(dashed ? Qt::DashLine : Qt::SolidLine);
  pen.setCapStyle(Qt::FlatCap);
  painter_.setPen(pen);
  painter_.drawLine(x1, y1, x2, y2);
}

void TQtGraphCanvas::FillRect(int left, int top, int right, int bottom, uint32_t color) {
  if (right <= left || bottom <= top) return;
  painter_.fillRect(QRect(left, top, right - left, bottom - top), GraphColour(color));
}

void TQtGraphCanvas::Text(int x, int y, const std::string& text, uint32_t color) {
  painter_.setPen(GraphColour(color));
  // y is the top of the text; adding the ascent turns it into the baseline that drawText expects.
  painter_.drawText(x, y + painter_.fontMetrics().ascent(), QString::fromStdString(text));
}

