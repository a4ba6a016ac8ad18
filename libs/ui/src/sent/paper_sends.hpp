// The commands the Page Layout view sends (margins, headers and footers), one builder each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "pageLayout.pageSetup" of one margin of a sheet, in inches; not finite: sent as null.
[[nodiscard]] SentCommand page_margin(std::size_t sheet, std::string_view key, double inches);

/// "pageLayout.headerFooter" of one header or footer text of a sheet (`key`: "header",
/// "firstFooter", ...).
[[nodiscard]] SentCommand header_footer_text(std::size_t sheet, std::string_view key, std::string text);

/// "pageLayout.headerFooter" of one option of a sheet ("differentFirst", "differentOddEven").
[[nodiscard]] SentCommand header_footer_option(std::size_t sheet, std::string_view key, bool on);

}  // namespace tabulon::ui::sent
