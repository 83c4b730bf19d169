// SPDX-License-Identifier: GPL-3.0-or-later
// The phone page's HTML, script and styles and the window's pictures, built
// into the program (EmbedPage.cmake writes their source from cli/serve/page/
// and resources/), so that the page loads nothing from disk or elsewhere.
#pragma once

#include <array>
#include <string_view>

namespace zecon::cli::serve::page {

struct TAsset {
  std::string_view Name;  // a picture's name, as the window names its button
  std::string_view Text;
};

extern const std::string_view kHtml;    // with @STYLE@, @DATA@, @SCRIPT@ and @NONCE@ to fill in
extern const std::string_view kScript;
extern const std::string_view kStyle;
extern const std::array<TAsset, 8> kPictures;

}  // namespace zecon::cli::serve::page
