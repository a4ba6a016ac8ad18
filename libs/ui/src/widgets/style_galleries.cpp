// The style galleries. A table-style preview is the style's header band over four body rows
// in its band colours; a cell-style swatch is the style's fill, bottom border and font.
#include "tabulon/ui/tr.hpp"
#include "sent/widgets_sends.hpp"
#include "widgets/filled_text.hpp"
#include "widgets/style_galleries.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paint/ui_palette.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// Draws two grids of clickable style previews and turns a click into a command, closing the pop-up
// afterwards. Table styles come from a fixed list of families and counts, while cell styles are
// read from the active workbook. Both resolve their colours against that workbook's theme, so
// previews follow the document; with none open, table styles use a default theme and the cell grid
// is empty. Each swatch is an invisible button submitted first and painted over its own rectangle.
struct Section {
  const char* family;
  int count;
};
// The family text serves twice: as the translation key of the heading and as part of the style id,
// as in "TableStyleLight1". Changing it would change the ids that are sent.
constexpr Section kTableSections[] = {{"Light", 21}, {"Medium", 28}, {"Dark", 11}};

const ImVec2 kTableSwatch{54.0f, 38.0f};
const ImVec2 kCellSwatch{82.0f, 24.0f};

ImU32 swatch_ink(model::Rgb8 rgb) { return IM_COL32(rgb.r, rgb.g, rgb.b, 0xFF); }

// An absent colour and one that the theme cannot resolve both give no value, so each caller picks
// its own fallback or skips the drawing.
std::optional<ImU32> resolved_color(const std::optional<model::Color>& color, const model::Theme& theme) {
  if (!color) return std::nullopt;
  const std::optional<model::Rgb8> rgb = color->resolve_rgb(theme);
  return rgb ? std::optional<ImU32>(swatch_ink(*rgb)) : std::nullopt;
}

// Returns a reference, either into the active workbook or to a default that lives as long as the
// program. Fetch it anew each frame and do not keep it.
const model::Theme& gallery_theme(const App& app) {
  static const model::Theme kDefault;
  auto doc = app.engine.active_document();
  return doc ? (*doc)->workbook->theme : kDefault;
}

void paint_table_style_swatch(ImDrawList& draw, ImVec2 lo, ImVec2 hi, std::string_view name, const model::Theme& theme) {
  const engine::TableStyleSpec spec = engine::table_style_spec(name);
  constexpr int kRows = 5;
  const float row_height = (hi.y - lo.y) / kRows;
  const ImU32 white = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
  for (int row = 0; row < kRows; ++row) {
    const ImVec2 a(lo.x, lo.y + row_height * static_cast<float>(row)), b(hi.x, a.y + row_height);
    // Row 0 is the header, rows 1 and 3 take the first band colour, and rows 2 and 4 take the
    // alternate. In a 38-point swatch each row is 7.6 points tall.
    const std::optional<ImU32> fill = row == 0 ? resolved_color(spec.header_fill, theme)
                                      : row % 2 == 1 ? resolved_color(spec.band_fill, theme)
                                                     : resolved_color(spec.band_fill_alt, theme);
    // A part with no fill is painted white, so the preview looks like a sheet and not like the
    // pop-up behind it.
    draw.AddRectFilled(a, b, fill.value_or(white));
  }
  // Drawn after all the rows, because the first body row would otherwise cover half of this line
  // at the header's lower edge.
  if (const std::optional<ImU32> rule = resolved_color(spec.header_border, theme))
    draw.AddLine(ImVec2(lo.x, lo.y + row_height), ImVec2(hi.x, lo.y + row_height), *rule, 1.0f);
  draw.AddRect(lo, hi, paint::UiPalette::current().separator);
}

void gallery_hover_outline(ImDrawList& draw, ImVec2 lo, ImVec2 hi) {
  // The rectangle is grown by 1.5 points on each side so that the thick outline goes round the
  // swatch and leaves its colours visible.
  draw.AddRect(ImVec2(lo.x - 1.5f, lo.y - 1.5f), ImVec2(hi.x + 1.5f, hi.y + 1.5f), paint::UiPalette::current().accent,
               2.0f, 0, 2.0f);
}

float swatch_border_width(model::BorderStyle style) {
  using B = model::BorderStyle;
  switch (style) {
    case B::None: return 0.0f;
    case B::Medium: case B::MediumDashed: case B::MediumDashDot: case B::MediumDashDotDot: case B::SlantDashDot:
      return 2.0f;
    case B::Thick: case B::Double: return 3.0f;
    default: return 1.0f;
  }
}

}  // namespace

model::Style cell_style_swatch_look(const model::Workbook* workbook, std::string_view name) {
  // A missing workbook and an unknown name both end in a default style, so the caller always has
  // something to draw.
  if (workbook)
    if (std::optional<model::Style> style = engine::display::named_cell_style(*workbook, name)) return *style;
  return model::Style{};
}

// Keeps the label readable and inside the 24-point swatch: a font of 8 is shown at 10, 11 stays
// 11, and 18 is shown at 15.
float cell_style_label_size(const model::Style& style) { return std::clamp(style.font.size, 10.0f, 15.0f); }

void table_style_gallery(App& app, std::string_view command) {
  const model::Theme& theme = gallery_theme(app);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  for (const Section& section : kTableSections) {
    const std::string heading(tr(section.family));
    ImGui::TextUnformatted(heading.c_str());
    describe_control("text", heading, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    for (int n = 1; n <= section.count; ++n) {
      const std::string name = "TableStyle" + std::string(section.family) + std::to_string(n);
      // `n` restarts at 1 in each family, so the first swatch always begins a new row under its
      // heading.
      if ((n - 1) % kTableStylesPerRow != 0) ImGui::SameLine();
      const bool clicked = ImGui::InvisibleButton(name.c_str(), kTableSwatch);
      const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      paint_table_style_swatch(draw, lo, hi, name, theme);
      if (ImGui::IsItemHovered()) {
        gallery_hover_outline(draw, lo, hi);
        // Named as a person reads it, never by its stored id.
        const std::string shown =
            filled(filled(tr("Table Style {style} {n}"), "{style}", tr(section.family)), "{n}", std::to_string(n));
        show_described_tooltip(shown);
      }
      describe_control("button", name, true, std::nullopt, lo, hi);
      if (clicked) {
        // `command` comes from the caller, so the same gallery can serve more than one command.
        // The stored id is sent, not the translated name shown in the tooltip.
        app.dispatch(sent::table_style(command, name));
        ImGui::CloseCurrentPopup();
      }
    }
  }
}

void cell_style_gallery(App& app) {
  auto doc = app.engine.active_document();
  const model::Workbook* workbook = doc ? (*doc)->workbook.get() : nullptr;
  const model::Theme& theme = gallery_theme(app);
  const std::vector<std::string> names = workbook ? engine::display::cell_style_names(*workbook) : std::vector<std::string>{};
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const paint::UiPalette& palette = paint::UiPalette::current();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const model::Style look = cell_style_swatch_look(workbook, name);
    if (i % kCellStylesPerRow != 0) ImGui::SameLine();
    const bool clicked = ImGui::InvisibleButton(("##cell_style_" + name).c_str(), kCellSwatch);
    const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
    // A style without a pattern gets no fill, so the pop-up's background shows through. For any
    // other pattern, only its foreground colour is painted, as a solid.
    if (look.fill.pattern != model::PatternType::None)
      if (const std::optional<model::Rgb8> fill = look.fill.fg.resolve_rgb(theme))
        draw.AddRectFilled(lo, hi, swatch_ink(*fill), 2.0f);
    draw.AddRect(lo, hi, palette.separator, 2.0f);
    // Drawn after the outline so that the style's own bottom border stays visible on top of it.
    if (const float width = swatch_border_width(look.borders.bottom.style); width > 0.0f) {
      const ImU32 color = swatch_ink(look.borders.bottom.color.resolve_rgb(theme).value_or(model::Rgb8{}));
      draw.AddLine(ImVec2(lo.x, hi.y - 1.5f), ImVec2(hi.x, hi.y - 1.5f), color, width);
    }
    const float size = cell_style_label_size(look);
    const std::string family = font_family_for(look.font.name, look.font.bold, look.font.italic);
    // If no font is found, only the label is left out; the swatch can still be hovered, clicked
    // and described.
    if (ImFont* font = font_for_text(family, size, name)) {
      const ImU32 ink = swatch_ink(look.font.color.resolve_rgb(theme).value_or(model::Rgb8{}));
      // Long style names are cut at the swatch's edge instead of running into the next one.
      draw.PushClipRect(lo, hi, true);
      draw.AddText(font, size, ImVec2(lo.x + 4.0f, (lo.y + hi.y - size) / 2.0f), ink, name.c_str());
      draw.PopClipRect();
    }
    if (ImGui::IsItemHovered()) gallery_hover_outline(draw, lo, hi);
    describe_control("button", name, true, std::nullopt, lo, hi);
    if (clicked) {
      sent::send(app, sent::cell_style(name));
      ImGui::CloseCurrentPopup();
    }
  }
}

void format_as_table_menu(App& app) { table_style_gallery(app, "home.formatAsTable"); }
void cell_styles_menu(App& app) { cell_style_gallery(app); }

}  // namespace tabulon::ui
