/*
 * Draws one line of plain text cut off with "…" when it is wider than the label's contents less
 * its margins, and lets the layout shrink the label to about twelve average characters;
 * word-wrapped labels keep QLabel's own sizing and painting.
 */
#include "ui/common/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

// Room for a short name whole; anything longer gets what the layout gives.
constexpr int kMinimumCharacters = 12;

}  // namespace

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

QSize TElidedLabel::minimumSizeHint() const {
  QSize hint = QLabel::minimumSizeHint();
  if (wordWrap()) return hint;
  // Example: an average character width of 7 with no margin or frame gives 84 pixels; std::min
  // only lowers QLabel's hint, so a shorter text keeps its own width.
  const int least = fontMetrics().averageCharWidth() * kMinimumCharacters + 2 * margin() + 2 * frameWidth();
  hint.setWidth(std::min(hint.width(), least));
  return hint;
}

void TElidedLabel::paintEvent(QPaintEvent* event) {
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  if (wordWrap() || fontMetrics().horizontalAdvance(text()) <= room.width()) {
    QLabel::paintEvent(event);
    return;
  }
  // Only the frame is drawn here; QLabel's own painting would draw the whole text.
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                        shown, foregroundRole());
}
