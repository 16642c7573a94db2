#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/folder_walk.h"

namespace tinct {

// The names `input` would write, put into `names`.
using OutputsOf = std::function<void(const TBatchInput& input, std::vector<std::string>& names)>;

// A batch form's inputs (CollectInputs), decided before anything is written which of them may
// write: an input is refused when one of its outputs is the output of an earlier input (a.png in
// two folders) or would replace an input. Its line goes to `refused`; the inputs before it keep
// their outputs. Both steps ask one path resolver, which is let go with its folder listings
// before the first job starts. The batch's options give -r and the threads that read the
// folders' files' first bytes.
TBatchInputs CheckedInputs(const std::vector<std::string>& names, const BatchOptions& options,
                           const std::string& dir, const OutputsOf& outputsOf);

}  // namespace tinct
