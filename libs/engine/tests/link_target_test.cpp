/*
 * Checks how the text of a link is sorted into web targets, local places and refusals with a
 * message. The table runs each text through one function and compares both the kind and the
 * resulting text; the last lines test the character check for schemes by itself.
 */
#include "tabulon/engine/link_target.hpp"

#include <gtest/gtest.h>

namespace tabulon::engine {
namespace {

// Outer blanks are trimmed, and a scheme matches in any case but is kept as written. A web scheme
// with nothing after it is refused, as `http:` followed by blanks shows.
TEST(LinkTarget, SortsTargets) {
  using Kind = LinkTarget::Kind;
  const std::string kFileRefused =
      "Links of type \"file:\" aren't opened. Only http, https and mailto links are allowed.";
  struct Case {
    std::string_view text;
    LinkTarget expected;
  };
  const Case kCases[] = {
      {" https://example.com/a?b=1 ", {Kind::Web, "https://example.com/a?b=1"}},
      {"MAILTO:a@b.org", {Kind::Web, "MAILTO:a@b.org"}},
      {"http:  ",
       {Kind::Refused,
        "Links of type \"http:\" aren't opened. Only http, https and mailto links are allowed."}},
      {"file:///etc/passwd", {Kind::Refused, kFileRefused}},
      {"FILE:x", {Kind::Refused, kFileRefused}},
      {"C:\\Users\\a.xlsx",
       {Kind::Refused,
        "Links of type \"c:\" aren't opened. Only http, https and mailto links are allowed."}},
      {"\\\\server\\share", {Kind::Refused, "Links to network locations aren't opened."}},
      {"//server/share", {Kind::Refused, "Links to network locations aren't opened."}},
      {"https://a\nb", {Kind::Refused, "The link contains control characters."}},
      {"https://a\u0085b", {Kind::Refused, "The link contains control characters."}},
      {"Sheet2!A1", {Kind::Local, "Sheet2!A1"}},
      {"A1:B2", {Kind::Local, "A1:B2"}},
      {"A:C", {Kind::Local, "A:C"}},  // whole columns, not a scheme
      {"Book.xlsx", {Kind::Local, "Book.xlsx"}},
      {"#Sheet1!B3", {Kind::Local, "#Sheet1!B3"}},
      {"my link:x", {Kind::Local, "my link:x"}},
      {"1http:x", {Kind::Local, "1http:x"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(check_link_target(c.text), c.expected);
  }
  // Empty text holds no offending character, so the answer is false. A plus sign may stand in a
  // scheme and a space may not, which is why `my link:x` counts as local.
  EXPECT_FALSE(contains_non_scheme_char(""));
  EXPECT_FALSE(contains_non_scheme_char("svn+ssh"));
  EXPECT_TRUE(contains_non_scheme_char("my link"));
}

}  // namespace
}  // namespace tabulon::engine
