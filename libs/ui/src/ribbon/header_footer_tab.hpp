// The Header & Footer tab shown while a header or footer is edited on the page, its preset
// drop-downs, and the Use in Formula list of defined names.
//
//   for (const HeaderFooterPreset& p : header_footer_presets_for("Sheet1", "Book1")) …  // "(none)", "Page 1", …
//   apply_header_footer_preset(app, HeaderFooterPageKind::First, true, "&CPage &P of &N");
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/paper_view.hpp"

namespace tabulon::ui {

struct HeaderFooterPreset {
  std::string label;
  std::string_view code;
};

/// The seven ready-made texts for a sheet and document name, in menu order; only "(none)"
/// is translated.
[[nodiscard]] std::vector<HeaderFooterPreset> header_footer_presets_for(std::string_view sheet_name,
                                                                        std::string_view document_name);
/// Ends the edit and stores the preset as the header (or footer) of the page kind.
void apply_header_footer_preset(App& app, HeaderFooterPageKind kind, bool footer, std::string_view code);
/// Use in Formula: puts the name into the cell being edited (=SUM( becomes =SUM(Rate), or
/// starts an entry "=" and the name.
void use_name_in_formula(App& app, std::string_view name);

[[nodiscard]] std::span<const RibbonControl> header_footer_controls() noexcept;
void header_footer_tab_body(App& app);

namespace ribbon {
void header_presets_menu(App& app);
void footer_presets_menu(App& app);
}  // namespace ribbon

}  // namespace tabulon::ui
