#pragma once

#include <QLabel>

namespace tinct {

// A label that reports a click of the left mouse button.
class TClickLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tinct
