// Text matching for find, replace and text criteria: the one wildcard matcher ("*" any
// run, "?" one character, "~" makes the next character literal), the find test applied to
// a cell's text, and replacement ignoring letter case. Characters are Unicode scalar values.
//
//   find_text_match("SUBTOTAL", "total", false, false);               // true
//   text_wildcard_match("abcbc", "a*bc");                              // true
//   replace_case_insensitive("Cat catalog CAT", "cat", "dog");         // "dog dogalog dog"
//   retain_items_not_in_list_ci(items, {"apple"});                    // drops Apple, APPLE
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::engine {

/// Whether the whole text matches the whole pattern, characters compared exactly. Callers
/// that ignore case lower-case both sides first.
[[nodiscard]] bool text_wildcard_match(std::string_view text, std::string_view pattern);

/// The find test: without `match_case` both sides are lower-cased; a pattern holding "*"
/// or "?" is a wildcard pattern (anywhere in the text unless `whole_cell`), any other
/// pattern is looked for literally (as the whole text with `whole_cell`).
[[nodiscard]] bool find_text_match(std::string_view text, std::string_view pattern, bool match_case,
                                   bool whole_cell);

/// Every occurrence of `what`, ignoring case, replaced by `with`, left to right without
/// overlaps. An occurrence always covers whole characters of the text, and the text outside
/// the occurrences keeps its letters and case. An empty `what` replaces nothing.
[[nodiscard]] std::string replace_case_insensitive(std::string_view text, std::string_view what,
                                                   std::string_view with);

/// Every occurrence of `what`, byte for byte, replaced by `with`, left to right without
/// overlaps. An empty `what` replaces nothing.
[[nodiscard]] std::string replace_exact(std::string_view text, std::string_view what, std::string_view with);

/// Removes every item equal, ignoring ASCII case, to an entry of `remove`; keeps the order.
void retain_items_not_in_list_ci(std::vector<std::string>& items, const std::vector<std::string>& remove);
/// Removes every item equal byte for byte to `text`; keeps the order.
void retain_strings_not_equal(std::vector<std::string>& items, std::string_view text);

}  // namespace tabulon::engine
