// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance request line: what a later start sends reads back, and
// anything else (other words, a token with spaces or control bytes, a line
// too long or not ended) is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/shell/ActivationRequest.h"

namespace zecon {
namespace {

TEST(ActivationRequest, ReadsWhatALaterStartSendsAndRefusesTheRest) {
  struct Case {
    std::string line;
    std::optional<std::string> token;
  } cases[] = {
      {"activate\n", ""},
      {"activate abc-123_XYZ:=\n", "abc-123_XYZ:="},
      {"activate\n\n", std::nullopt},        // more than the one line
      {"activate", std::nullopt},            // not ended
      {"activate \n", std::nullopt},         // a space and no token
      {"activate a b\n", std::nullopt},      // a token with a space
      {"activate a\tb\n", std::nullopt},     // or a control byte
      {"activate a\x1b[2J\n", std::nullopt},
      {"activate \x82\xa0\n", std::nullopt},  // or a byte beyond ASCII
      {"activate\r\n", std::nullopt},
      {"activatex\n", std::nullopt},
      {"Activate\n", std::nullopt},
      {" activate\n", std::nullopt},
      {"\n", std::nullopt},
      {"", std::nullopt},
      {std::string("activate\0\n", 10), std::nullopt},
      {"activate " + std::string(kMaxActivationRequest - 10, 't') + "\n", std::string(kMaxActivationRequest - 10, 't')},
      {"activate " + std::string(kMaxActivationRequest - 9, 't') + "\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseActivationRequest(c.line), c.token) << c.line;
}

TEST(ActivationRequest, TheLineSentReadsBackAndABadTokenIsLeftOut) {
  const std::string longest(kMaxActivationRequest - 10, 't'), tooLong(kMaxActivationRequest, 't');
  for (const std::string& token : std::vector<std::string>{"", "x", "abc-123", longest})
    EXPECT_EQ(ParseActivationRequest(ActivationRequestLine(token)), token);
  for (const std::string& token : std::vector<std::string>{"a b", "a\nb", tooLong}) {
    EXPECT_FALSE(IsActivationToken(token));
    EXPECT_EQ(ActivationRequestLine(token), "activate\n");
  }
}

}  // namespace
}  // namespace zecon
