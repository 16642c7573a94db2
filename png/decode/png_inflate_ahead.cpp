// RowInflater (png_read_stream.h): small rows inflated many at a time into a staging buffer.
//
// The rows must come out as the row-at-a-time reader (InflateRow) gives them, for damaged data
// too: the same row fails, and the IDAT chunks are read at the same rows. zlib stops only where
// it wants output room or input, so three things carry that over:
// - Input is fetched only when a row that is not whole yet finds none left, as InflateRow does.
// - The last input byte is held back while inflating ahead. Where zlib asks for it shows which
//   row's call would have taken it; that row alone goes on with it (InflateWithin), so that a row
//   whose call ends with no input left makes the next row fetch, as it does one row at a time.
// - A fault belongs to the first row whose call goes far enough to meet it. zlib finds every
//   fault before it asks for output room, except a distance beyond the start of the data, which
//   it tests only once it has room for the match: a row's call meets the first kind when the
//   fault's byte count is at most the row's end, the second only when it is below it.
#include <algorithm>
#include <cstring>

#include "png/decode/png_read_stream.h"

namespace tinct {

void RowInflater::BeginPassRows(int rows) {
  PassRows = rows;
  NextRowIndex = 0;
  StagedFrom = StagedTo = 0;
  FailedRow = INT64_MAX;
  Ahead = RowBytes < AheadRowLimit;
  if (!Ahead) return;
  // Whole rows, never more than the pass holds.
  StagingRows = std::min<int64_t>(std::max(kStagingSize / RowBytes, 1), PassRows);
  const size_t bytes = size_t(StagingRows) * size_t(RowBytes);
  if (Staging.size() < bytes) Staging.resize(bytes);
}

bool RowInflater::NextRow() {
  if (!Ahead) return InflateRow(CurrentRow, RowBytes);
  const int64_t row = NextRowIndex++;
  const int64_t end = (row + 1) * RowBytes;
  while (row < FailedRow && StagedTo < end) {
    DropRowsBefore(row);
    if (stream.avail_in == 0) {
      if (!FetchInput()) return false;
      // A halted read gives no bytes; zlib is asked once more all the same, as InflateRow does.
      if (stream.avail_in == 0) {
        InflateWithin(row);
        continue;
      }
    }
    StageAhead(row);
  }
  if (row >= FailedRow) return false;
  std::memcpy(CurrentRow, Staging.data() + (row * RowBytes - StagedFrom), size_t(RowBytes));
  return true;
}

void RowInflater::DropRowsBefore(int64_t row) {
  const int64_t start = row * RowBytes;
  if (start == StagedFrom) return;
  std::memmove(Staging.data(), Staging.data() + (start - StagedFrom), size_t(StagedTo - start));
  StagedFrom = start;
}

void RowInflater::StageAhead(int64_t row) {
  const int64_t roomEnd = std::min(StagedFrom + StagingRows * RowBytes, PassRows * RowBytes);
  stream.next_out = Staging.data() + (StagedTo - StagedFrom);
  stream.avail_out = uInt(roomEnd - StagedTo);
  --stream.avail_in;  // held back
  const int result = inflate(&stream, Z_NO_FLUSH);
  const bool wantsLastByte = stream.avail_in == 0;
  ++stream.avail_in;
  StagedTo = StagedFrom + (stream.next_out - Staging.data());
  switch (result) {
    case Z_OK:
    case Z_BUF_ERROR:
      // Stopped for output room with the held byte unread, or for the held byte (perhaps both:
      // then the row that ends here is given it with no room, which changes nothing).
      if (wantsLastByte) {
        InflateWithin(std::max(row, RowReaching(StagedTo)));
      } else if (result == Z_BUF_ERROR) {
        FailAt(row);  // no progress with input and room: the row fails, as InflateRow's would
      }
      return;
    case Z_STREAM_END: {
      // The row the end cuts short fails; a row that ends with it stands, and the next row's
      // call gets the end again from zlib.
      const int64_t last = std::max(row, RowReaching(StagedTo));
      if (StagedTo < (last + 1) * RowBytes) FailAt(last);
      return;
    }
    default: {
      const bool needsRoom =
          stream.msg != nullptr && std::strcmp(stream.msg, "invalid distance too far back") == 0;
      FailAt(std::max(row, needsRoom ? StagedTo / RowBytes : RowReaching(StagedTo)));
      return;
    }
  }
}

// What InflateRow's call for `row` does from where zlib stands, with the input it has: inflate up
// to the row's end, no further.
void RowInflater::InflateWithin(int64_t row) {
  const int64_t end = (row + 1) * RowBytes;
  stream.next_out = Staging.data() + (StagedTo - StagedFrom);
  stream.avail_out = uInt(end - StagedTo);
  const bool room = stream.avail_out > 0;
  const int result = inflate(&stream, Z_NO_FLUSH);
  StagedTo = StagedFrom + (stream.next_out - Staging.data());
  // No room and nothing to do before output is no fault: that call would never have been made.
  if (result == Z_OK || (result == Z_BUF_ERROR && !room) ||
      (result == Z_STREAM_END && StagedTo == end))
    return;
  FailAt(row);
}

}  // namespace tinct
