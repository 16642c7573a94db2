/*
 * Decides before any writing which inputs of a batch may write. Each input in turn claims its
 * output names, and it is refused when a name resolves to an output claimed by an earlier input or
 * to an input file. Resolved input paths and claimed outputs are held only as hashes. On a hash
 * match the names are resolved again to confirm a real clash. Every resolution goes through the
 * one TPathResolver that also collected the inputs, so a folder's listing is read once. A refused
 * input claims nothing, so later inputs may still use its names.
 */
#include "cli/output_claims.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "cli/open_file.h"
#include "cli/path_resolver.h"

namespace tinct {

namespace {

// A batch may hold a hundred thousand inputs: their resolved names are kept as hashes only,
// and a name is resolved again to tell a real clash from two names of one hash.
class TOutputClaims {
 public:
  TOutputClaims(const TBatchInputs& inputs, const OutputsOf& outputsOf, TPathResolver& paths)
      : inputs_(inputs), outputsOf_(outputsOf), resolve_(paths) {
    inputHashes_.reserve(inputs.files.size());
    for (size_t i = 0; i < inputs.files.size(); ++i)
      inputHashes_.emplace_back(Hash(inputs.files[i].path), i);
    // Sorting by (hash, index) lets IsInput find every input of one hash from a single
    // lower_bound.
    std::sort(inputHashes_.begin(), inputHashes_.end());
  }

  // The line refusing input `index`, or empty when its outputs are its own from now on.
  std::string Claim(size_t index) {
    // names_ and hashes_ are reused from one call to the next instead of being rebuilt.
    names_.clear();
    outputsOf_(inputs_.files[index], names_);
    hashes_.clear();
    for (const std::string& name : names_) {
      const std::string resolved = resolve_(name);
      const size_t hash = std::hash<std::string>{}(resolved);
      const auto [first, last] = claimed_.equal_range(hash);
      // A hash match alone proves nothing: the earlier input's outputs are listed and resolved
      // again, and only an equal resolved name counts as a clash.
      if (std::any_of(first, last, [&](const auto& earlier) {
            return earlier.second != index && IsOutputOf(earlier.second, resolved);
          }))
        return Refusal(index, name, "is the output of an earlier input");
      // A name that resolves to any input, this one included, refuses the input.
      if (IsInput(hash, resolved)) return Refusal(index, name, "is an input");
      hashes_.push_back(hash);
    }
    // Names are claimed only after all of them pass. If a/x.png and b/x.png both write out/x.png,
    // the first claims it and the second is refused as the output of an earlier input.
    for (size_t hash : hashes_) claimed_.emplace(hash, index);
    return {};
  }

 private:
  size_t Hash(const std::string& name) { return std::hash<std::string>{}(resolve_(name)); }

  std::string Refusal(size_t index, const std::string& output, const char* why) const {
    return NotWrittenLine(inputs_.files[index].path, output, why);
  }

  bool IsInput(size_t hash, const std::string& resolved) {
    auto it =
        std::lower_bound(inputHashes_.begin(), inputHashes_.end(), std::pair{hash, size_t(0)});
    for (; it != inputHashes_.end() && it->first == hash; ++it)
      if (resolve_(inputs_.files[it->second].path) == resolved) return true;
    return false;
  }

  bool IsOutputOf(size_t index, const std::string& resolved) {
    // The earlier input's outputs are rebuilt here, because only their hashes are kept.
    std::vector<std::string> names;
    outputsOf_(inputs_.files[index], names);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return resolve_(name) == resolved; });
  }

  const TBatchInputs& inputs_;
  const OutputsOf& outputsOf_;
  TPathResolver& resolve_;
  std::vector<std::pair<size_t, size_t>> inputHashes_;  // sorted (hash, index)
  std::unordered_multimap<size_t, size_t> claimed_;     // output hash -> the input it is for
  std::vector<std::string> names_;
  std::vector<size_t> hashes_;
};

void RefuseClashingOutputs(TBatchInputs& inputs, const OutputsOf& outputsOf, TPathResolver& paths) {
  TOutputClaims claims(inputs, outputsOf, paths);
  for (size_t i = 0; i < inputs.files.size(); ++i) {
    // Inputs already refused during collection are skipped and claim nothing.
    if (inputs.refused.count(i)) continue;
    if (std::string line = claims.Claim(i); !line.empty())
      inputs.refused.emplace(i, std::move(line));
  }
}

}  // namespace

TBatchInputs CheckedInputs(const std::vector<std::string>& names, const BatchOptions& options,
                           const std::string& dir, const OutputsOf& outputsOf) {
  // One resolver serves both collection and the clash check, and it is released when this function
  // returns.
  TPathResolver paths;
  TBatchInputs inputs =
      CollectInputs(names, options.recursive, dir, paths, BatchWorkers(options, SIZE_MAX));
  RefuseClashingOutputs(inputs, outputsOf, paths);
  return inputs;
}

}  // namespace tinct
