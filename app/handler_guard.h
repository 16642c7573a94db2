#pragma once

#include <functional>

#include "app/platform.h"

namespace tinct {

// The default exception handler around one event handler: whatever the handler throws is shown
// as a message with the exception's text, and never reaches Qt's event loop.
void RunHandler(TMessageBoxes& messages, const std::function<void()>& handler) noexcept;

}  // namespace tinct
