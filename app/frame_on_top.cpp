/*
 * Keeps a frame's border visible above the frame's children. It does this with a child widget that
 * lets mouse events through, has no background and draws the frame's border again from the frame's
 * own style settings. Event filters on the frame and its direct children keep that widget the
 * frame's size and on top of the others. KeepFrameOnTop creates the widget, and the frame owns it
 * as its Qt parent.
 */
#include "app/frame_on_top.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tinct {

namespace {

class TFrameLines : public QWidget {
 public:
  // The frame is the Qt parent, so this widget is destroyed with it and `frame_` stays valid for
  // its whole life.
  explicit TFrameLines(QFrame& frame) : QWidget(&frame), frame_(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame.rect());
    frame.installEventFilter(this);
    // Only the direct children present now are watched for being shown and for z-order changes.
    for (QWidget* child : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child != this) child->installEventFilter(this);
    }
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == &frame_) {
      if (type == QEvent::Resize) setGeometry(frame_.rect());
      // A child added later would lie above the lines.
      if (type == QEvent::ChildAdded) raise();
    } else if (type == QEvent::Show || type == QEvent::ZOrderChange) {
      // A scroll box raises its scroll bars when it shows them.
      raise();
    }
    // The base result is passed on, so no event is ever consumed.
    return QWidget::eventFilter(watched, event);
  }

  void paintEvent(QPaintEvent*) override {
    QStyleOptionFrame option;
    option.initFrom(&frame_);
    // The option copies the frame's shape, line widths and shadow, so the lines fall exactly on
    // the frame's own.
    option.rect = rect();
    option.frameShape = frame_.frameShape();
    option.lineWidth = frame_.lineWidth();
    option.midLineWidth = frame_.midLineWidth();
    if (frame_.frameShadow() == QFrame::Sunken) option.state |= QStyle::State_Sunken;
    if (frame_.frameShadow() == QFrame::Raised) option.state |= QStyle::State_Raised;
    QPainter painter(this);
    frame_.style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, &frame_);
  }

 private:
  QFrame& frame_;
};

}  // namespace

void KeepFrameOnTop(QFrame& frame) {
  // No pointer is kept; the frame owns and deletes the widget.
  new TFrameLines(frame);
}

}  // namespace tinct
