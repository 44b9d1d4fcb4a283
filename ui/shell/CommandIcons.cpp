/*
 * Draws command and vehicle icons with QPainter on an RGB888 canvas filled with the key colour.
 * The result is converted to TPicture pixel buffers so that TintIcon and DuotoneLogo can recolour
 * it, then back to QImage for Qt. ToPicture and ToImage form the bridge between the two formats.
 * VehicleRowIcon ends differently: it builds an ARGB32 image itself and makes key pixels
 * transparent.
 */
#include "ui/shell/CommandIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <cstring>

#include "storage/Picture.h"

namespace {

const QColor kKey(0x00, 0x80, 0x00);

// Copies row by row because QImage scan lines are padded to a multiple of 4 bytes while TPicture
// rows are packed: a 15-pixel row is 45 bytes in the picture but 48 in the image.
TPicture ToPicture(const QImage& image) {
  QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  TPicture p;
  p.width = rgb.width();
  p.height = rgb.height();
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.rgb[static_cast<size_t>(y) * p.width * 3], rgb.constScanLine(y), static_cast<size_t>(p.width) * 3);
  return p;
}

QImage ToImage(const TPicture& p) {
  // The QImage only wraps p.rgb, so copy() gives it its own pixels before p can go away; the
  // stride of width × 3 matches the packed rows.
  return QImage(p.rgb.data(), p.width, p.height, p.width * 3, QImage::Format_RGB888).copy();
}

void Stroke(QPainter& g, int size) {
  // Pen width scales with the icon: size 48 gives 4, size 24 gives 2, and anything smaller still
  // gets 2.
  QPen pen(Qt::black, std::max(2, size / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
}

}  // namespace

QImage UntintedCommandIcon(TCommand command, int size) {
  QImage image(size, size, QImage::Format_RGB888);
  image.fill(kKey);
  QPainter g(&image);
  g.setRenderHint(QPainter::Antialiasing, false);  // exact key colour around the strokes
  Stroke(g, size);
  // m is a one-sixth margin and r the inner square the shapes are drawn in: for size 24, m = 4, s
  // = 16 and r spans 4..19.
  const int m = size / 6, s = size - 2 * m;
  const QRect r(m, m, s, s);
  switch (command) {
    case TCommand::AddVehicle:
      g.drawLine(size / 2, m, size / 2, size - m);
      g.drawLine(m, size / 2, size - m, size / 2);
      break;
    case TCommand::RemoveVehicle:
      g.drawLine(m, size / 2, size - m, size / 2);
      g.drawRect(r.adjusted(0, s / 4, 0, -s / 4));
      break;
    case TCommand::OpenVehicle:
      g.drawRect(r.adjusted(0, s / 5, 0, 0));
      g.drawLine(r.left(), r.top() + s / 5, r.left() + s / 3, r.top());
      g.drawLine(r.left() + s / 3, r.top(), r.left() + s / 2, r.top() + s / 5);
      break;
    case TCommand::PrintVehicleList:
      g.drawRect(r.adjusted(0, s / 3, 0, -s / 6));
      g.drawRect(r.adjusted(s / 5, 0, -s / 5, -2 * s / 3));
      g.drawLine(r.left() + s / 5, r.bottom(), r.right() - s / 5, r.bottom());
      break;
    case TCommand::Contacts:
      g.drawEllipse(QPoint(size / 2, m + s / 4), s / 5, s / 5);
      // Arc angles are in sixteenths of a degree, so 0 to 180 × 16 draws the upper half circle as
      // shoulders.
      g.drawArc(QRect(m, size / 2, s, s), 0, 180 * 16);
      break;
    case TCommand::Calendar:
      g.drawRect(r);
      g.drawLine(r.left(), r.top() + s / 4, r.right(), r.top() + s / 4);
      for (int i = 1; i < 3; ++i) g.drawLine(r.left() + i * s / 3, r.top() + s / 4, r.left() + i * s / 3, r.bottom());
      break;
    case TCommand::DueServices:
      g.drawEllipse(r);
      g.drawLine(size / 2, size / 2, size / 2, m + s / 5);
      g.drawLine(size / 2, size / 2, size - m - s / 5, size / 2);
      break;
    case TCommand::ViewList:
      for (int i = 0; i < 4; ++i) g.drawLine(r.left(), r.top() + i * s / 3, r.right(), r.top() + i * s / 3);
      break;
    case TCommand::ViewDetails:
      for (int i = 0; i < 3; ++i) {
        g.drawRect(QRect(r.left(), r.top() + i * s / 3, s / 4, s / 5));
        g.drawLine(r.left() + s / 3, r.top() + i * s / 3 + s / 10, r.right(), r.top() + i * s / 3 + s / 10);
      }
      break;
    case TCommand::Timer:
      g.drawEllipse(r.adjusted(0, s / 8, 0, 0));
      g.drawLine(size / 2, r.top(), size / 2, r.top() + s / 8);
      g.drawLine(size / 2, size / 2 + s / 16, size / 2 + s / 5, size / 2 - s / 8);
      break;
    // Commands without a drawing end the painter and return a null image, which TintedIcon turns
    // into an empty icon.
    default:
      g.end();
      return QImage();
  }
  // The painter is ended before image is returned so the drawing is complete in what the caller
  // receives.
  g.end();
  return image;
}

QImage UntintedVehicleIcon(int size) {
  QImage image(size, size, QImage::Format_RGB888);
  image.fill(kKey);
  QPainter g(&image);
  g.setRenderHint(QPainter::Antialiasing, false);
  Stroke(g, size);
  // Replaces Stroke's pen with a thinner plain one, for example width 1 at size 16; the brush
  // stays NoBrush until the wheels.
  g.setPen(QPen(Qt::black, std::max(1, size / 14)));
  const int m = size / 8, w = size - 2 * m;
  // For size 16: m = 2 and w = 12, the body runs from y 8 down to low = 12, and each wheel of
  // radius 2 is centred on low.
  const int body = size / 2, low = size - m - size / 6;
  // Body with a cabin, and two wheels.
  g.drawRect(QRect(m, body, w, low - body));
  g.drawLine(m + w / 5, body, m + w / 3, body - size / 4);
  g.drawLine(m + w / 3, body - size / 4, m + 2 * w / 3, body - size / 4);
  g.drawLine(m + 2 * w / 3, body - size / 4, m + 4 * w / 5, body);
  const int r = std::max(2, size / 8);
  g.setBrush(Qt::black);
  g.drawEllipse(QPoint(m + w / 4, low), r, r);
  g.drawEllipse(QPoint(m + 3 * w / 4, low), r, r);
  g.end();
  return image;
}

QIcon VehicleRowIcon(uint32_t iconColour, int size) {
  TPicture p = ToPicture(UntintedVehicleIcon(size));
  // Tinting with the key as the background colour keeps key pixels exactly 0x008000, so the loop
  // below can find them and make them fully transparent (0); every other pixel gets alpha 0xFF.
  const uint32_t key = 0x008000;
  TintIcon(p, key, iconColour, false);  // the key stays the key
  QImage image(p.width, p.height, QImage::Format_ARGB32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t rgb = p.Pixel(x, y);
      image.setPixel(x, y, rgb == key ? 0u : (0xFF000000u | rgb));
    }
  return QIcon(QPixmap::fromImage(image));
}

QIcon TintedIcon(const QImage& untinted, uint32_t background, uint32_t iconColour) {
  QIcon icon;
  if (untinted.isNull()) return icon;
  TPicture normal = ToPicture(untinted);
  // Both states start from the same untinted pixels; the disabled one is tinted with light grey
  // 0xC0C0C0 and the true flag.
  TPicture disabled = normal;
  TintIcon(normal, background, iconColour, false);
  TintIcon(disabled, background, 0xC0C0C0, true);
  icon.addPixmap(QPixmap::fromImage(ToImage(normal)), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(ToImage(disabled)), QIcon::Disabled);
  return icon;
}

QImage DuotoneImage(const QImage& logo, uint32_t iconColour, uint32_t background) {
  // A null logo is returned as it is.
  if (logo.isNull()) return logo;
  TPicture p = ToPicture(logo);
  DuotoneLogo(p, iconColour, background);
  return ToImage(p);
}
