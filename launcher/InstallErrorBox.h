#pragma once
// The launcher's two messages, titled "Install Error", without an icon, on
// top, with OK only: the text on standard error, and a message box as well
// when a display is there.

#include <string_view>

inline constexpr std::string_view kInstallErrorTitle = "Install Error";
inline constexpr std::string_view kNotAdministratorMessage =
    "You must be logged in with Administrator access in order to install Tavix(R) Quarnel.";
inline constexpr std::string_view kUnexpectedFailureMessage =
    "Unexpected failure installing Tavix(R) Quarnel";

// True when a box can be shown and answered: an X or Wayland display, and Qt
// not told to draw off-screen.
bool DisplayAvailable();

void ShowInstallError(std::string_view text);
