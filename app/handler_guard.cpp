#include "app/handler_guard.h"

#include <exception>

#include "image/exceptions.h"

namespace tinct {

namespace {

void Show(TMessageBoxes& messages, const std::string& text) noexcept {
  try {
    messages.ShowMessage(text);
  } catch (...) {
    // A message box that cannot be shown has nowhere left to report to.
  }
}

}  // namespace

void RunHandler(TMessageBoxes& messages, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (const Exception& e) {
    Show(messages, e.what());
  } catch (const std::exception& e) {
    Show(messages, e.what());
  } catch (...) {
    Show(messages, "不明なエラーが発生しました");
  }
}

}  // namespace tinct
