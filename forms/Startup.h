#pragma once

namespace kc::forms {

// Creates and shows the input window.
void ShowMainWindow();

} // namespace kc::forms
