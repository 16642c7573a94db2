#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace tinct::test {

// The conformance suites, read in place (../shared/corpus unless the build names another folder).
inline const std::filesystem::path kCorpus = TINCT_CORPUS_DIR;

inline bool CorpusPresent() {
  std::error_code ignored;
  return std::filesystem::is_directory(kCorpus, ignored);
}

}  // namespace tinct::test

// A test that reads the suites is skipped, naming the folder, on a checkout without them; the
// else keeps an `if` around the use from taking it.
#define TINCT_SKIP_WITHOUT_CORPUS()     \
  if (::tinct::test::CorpusPresent()) { \
  } else                                \
    GTEST_SKIP() << "no conformance corpus at " << ::tinct::test::kCorpus.string()
