// The commands the File view sends (options, properties, exports and printing), one builder each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "view.formulaBar", shown or hidden.
[[nodiscard]] SentCommand show_formula_bar(bool on);

/// "file.properties" of one document property ("title", "author", ...).
[[nodiscard]] SentCommand set_property(std::string_view key, const std::string& text);

/// "review.protectWorkbook" lifting a structure lock that has no password.
[[nodiscard]] SentCommand unlock_structure();

/// "formulas.calculationOptions" of the calculation mode alone.
[[nodiscard]] SentCommand calculation_mode(std::string_view mode);

/// "formulas.calculationOptions" of iterative calculation alone.
[[nodiscard]] SentCommand iterative_calculation(bool on);

/// An export command ("file.exportPdf", "file.exportCsv", "file.exportHtml") to a path.
[[nodiscard]] SentCommand export_to(std::string_view id, const std::string& path);

/// "file.exportPdf" without a path: the bytes come back for the host.
[[nodiscard]] SentCommand export_pdf_bytes();

/// "file.saveBytes" of the workbook in a format ("csv", "html").
[[nodiscard]] SentCommand encode_book(std::string_view format);

/// "view.theme" of a display theme mode ("system", "light", "dark").
[[nodiscard]] SentCommand theme_mode(std::string_view mode);

/// "app.language.set" of a language code.
[[nodiscard]] SentCommand set_language(std::string_view code);

/// "view.interfaceScale" of a percentage.
[[nodiscard]] SentCommand interface_scale(std::uint16_t percent);

/// "options.autoComplete" on or off.
[[nodiscard]] SentCommand auto_complete(bool on);

/// "file.printPreview" or "file.print" (`print`) of the active sheet or every sheet, fitted to
/// one page or not.
[[nodiscard]] SentCommand print_pages(bool print, bool all_sheets, bool fit_to_page);

}  // namespace tabulon::ui::sent
