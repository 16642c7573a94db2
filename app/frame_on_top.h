#pragma once

class QFrame;

namespace tinct {

// Draws `frame`'s border again above its children. At a fractional display scale a child's
// rounded-out edges (a scroll box's viewport, its picture, its scroll bars) cover the last line
// of the frame they sit in, and the box loses its right and bottom edges; the copy on top is
// drawn where the frame's own lines are and lets every event through.
void KeepFrameOnTop(QFrame& frame);

}  // namespace tinct
