#pragma once
// A one-line label that never widens its window: a text longer than the room
// the layout gives it is drawn ending in "…". Its text() stays whole (for
// copying, tooltips and tests). Long vehicle and owner names would otherwise
// push a window's buttons off a small screen.

#include <QLabel>

class TElidedLabel : public QLabel {
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
