// The parameter objects of the commands the Page Layout view sends (margins, headers and footers).
#include "sent/paper_sends.hpp"

#include <cmath>

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Each builder changes one setting of one sheet, with the caller's `key` becoming the name of the
// JSON field, so settings that are not meant to change are never mentioned.
SentCommand page_margin(std::size_t sheet, std::string_view key, double inches) {
  JsonValue margins = JsonValue::object();
  margins[std::string(key)] = std::isfinite(inches) ? JsonValue(inches) : JsonValue();
  return built("pageLayout.pageSetup", JsonValue{{"sheet", sheet}, {"margins", std::move(margins)}});
}

SentCommand header_footer_text(std::size_t sheet, std::string_view key, std::string text) {
  JsonValue params{{"sheet", sheet}};
  // Empty text is still sent, as an empty string under the key, not left out.
  params[std::string(key)] = std::move(text);
  return built("pageLayout.headerFooter", std::move(params));
}

SentCommand header_footer_option(std::size_t sheet, std::string_view key, bool on) {
  JsonValue params{{"sheet", sheet}};
  params[std::string(key)] = on;
  return built("pageLayout.headerFooter", std::move(params));
}

}  // namespace tabulon::ui::sent
