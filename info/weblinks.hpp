#pragma once
// The maker's addresses, kept in one place: the about window, the Help menu, the skin
// selector and the default skin file all name them. The web site is given without a scheme,
// as the desktop's open action takes it.

namespace yp {

inline constexpr const char* MakerWebSite = "www.zentrova.example";
inline constexpr const char* SupportAddress = "support@zentrova.example";

} // namespace yp
