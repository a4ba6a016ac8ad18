// The texts of the workbook-wide parts of a saved package: document properties, theme and
// styles, and the colour attributes every part writer uses.
//
//   std::string theme = write_theme_part(workbook.theme);
//   WrittenStyles styles = write_styles_part(workbook, package.dxfs, {});
//   std::string attrs = color_attrs(model::Color::theme(4, -250));   // theme="4" tint="-0.25"
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tabulon/model/color.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/workbook.hpp"
#include "package/package_writer.hpp"

namespace tabulon::xlsx {

/// `docProps/core.xml`: the non-empty title, subject, author, keywords and description.
[[nodiscard]] std::string write_core_properties(const model::DocProps& props);
/// `docProps/app.xml`: the application name and the company when set.
[[nodiscard]] std::string write_app_properties(const model::DocProps& props);

/// `xl/theme/theme1.xml`: colour scheme and fonts; a fixed minimal format scheme.
[[nodiscard]] std::string write_theme_part(const model::Theme& theme);

/// The attributes of a colour element: auto="1", rgb="FFRRGGBB" or theme="i" [tint="t"].
[[nodiscard]] std::string color_attrs(const model::Color& color);

/// A font's underline and superscript or subscript elements, as cell fonts and text runs
/// write them alike ("" for neither).
[[nodiscard]] std::string underline_and_vert_align(const model::Font& font);

/// The styles part text and the ids it gave the custom number formats.
struct WrittenStyles {
  std::string xml;
  /// Custom number-format code -> id (164 onwards).
  std::unordered_map<std::string, std::uint32_t> custom_ids;
};

/// `xl/styles.xml`: cell format i is style i of the workbook's table; the differential
/// formats in list order; `extra_codes` registered last.
[[nodiscard]] WrittenStyles write_styles_part(const model::Workbook& workbook,
                                           std::span<const model::Style> dxfs,
                                           std::span<const std::string> extra_codes);

}  // namespace tabulon::xlsx

namespace tabulon::xlsx {

/// The attributes of a stored password hash, each name after `prefix` ("workbook" gives
/// workbookPassword, workbookHashValue, ...); with an empty prefix the plain names.
[[nodiscard]] std::string password_hash_attributes(const model::PasswordHash& hash,
                                                   std::string_view prefix);

/// A range as absolute A1 text: "$A$1:$C$3", "$B$2", whole rows "$1:$3", whole columns "$A:$C".
[[nodiscard]] std::string absolute_range_text(const core::RangeRef& range);

/// "png" or "jpeg" for a PNG or JPEG picture of at most 8192 pixels a side and 16 million
/// pixels; nothing for anything else.
[[nodiscard]] std::optional<std::string_view> cell_picture_image_type(std::string_view data);
/// The media, rich-value and metadata parts of the package's cell pictures and kept rich
/// values, with the workbook's kept rich-value types (nothing without any). Too many, too
/// large or unusable pictures fail the save.
[[nodiscard]] XlsxStatus write_cell_pictures(const model::Workbook& workbook, PackageWriter& package,
                                             Relationships& workbook_rels);

}  // namespace tabulon::xlsx
