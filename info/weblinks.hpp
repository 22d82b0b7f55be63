#pragma once
// The maker's addresses, kept in one place: the about window, the Help menu, the skin
// selector and the default skin file all name them. The web site is given without a scheme,
// as the desktop's open action takes it.

#include <string>
#include <string_view>

namespace yp {

inline constexpr const char* MakerWebSite = "www.zentrova.example";
inline constexpr const char* SupportAddress = "support@zentrova.example";

// What the desktop is actually handed for `target`. A target with a scheme ("http:",
// "mailto:", ...) and a file path go as they are; an address that starts "www." or "ftp."
// without a scheme gets the scheme its prefix stands for, the way Windows guesses it, so
// that MakerWebSite opens in the browser rather than being looked for as a file.
std::string shellTarget(std::string_view target);

} // namespace yp
