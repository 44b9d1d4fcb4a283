/*
 * Paints the picture behind TBackgroundView's rows and sets the palette that lets it show through
 * the transparent rows.
 */
#include "ui/common/BackgroundTableView.h"

#include <QPainter>

void PaintListBackground(QWidget* viewport, const QImage& picture) {
  if (picture.isNull()) return;
  QPainter painter(viewport);
  painter.fillRect(viewport->rect(), Qt::white);
  const int top = 10;
  int x = (viewport->width() - picture.width()) / 2;
  // Example: with a viewport 400 tall and a picture 100 tall, y = 10 + (400 − 10 − 100) / 2 = 155.
  // A picture larger than the viewport gets negative offsets and is clipped.
  int y = top + (viewport->height() - top - picture.height()) / 2;
  painter.drawImage(x, y, picture);
}

void UseListBackgroundPalette(QAbstractItemView* view, bool picture) {
  QPalette pal = view->palette();
  pal.setColor(QPalette::Base, picture ? Qt::transparent : Qt::white);
  pal.setColor(QPalette::AlternateBase, picture ? Qt::transparent : QColor(0xF4, 0xF4, 0xF4));
  view->setPalette(pal);
  view->viewport()->update();
}
