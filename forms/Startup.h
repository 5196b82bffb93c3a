#pragma once

namespace kc::forms {

// What the program sets once before its first window: the Japanese font as
// every widget's default, and the program's icon.
void SetUpApplication();

// Creates and shows the input window.
void ShowMainWindow();

} // namespace kc::forms
