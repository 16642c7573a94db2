#pragma once

#include <utility>

namespace tinct {

// Runs a clean-up when the scope ends, whether it ends normally or by an exception, so that the
// clean-up is written once. Guards declared one after another run in the reverse order.
template <typename Fn>
class ScopeExit {
 public:
  explicit ScopeExit(Fn fn) : fn_(std::move(fn)) {}
  ~ScopeExit() { fn_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Fn fn_;
};

}  // namespace tinct
