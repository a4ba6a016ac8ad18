// The built-in cell styles as a table, and "home.cellStyle".
#include "cmd/format/cell_styles.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine::format {
namespace {

using model::BorderStyle;
using model::Color;

// What a built-in style changes of the base style (Calibri 11, no fill, no borders, bottom
// aligned, General, locked); a table row per style.
struct Lines {
  enum class Where : std::uint8_t { None, Box, Bottom, TopAndBottom };
  Where where = Where::None;
  BorderStyle style = BorderStyle::None;
  Color color;
  BorderStyle bottom_style = BorderStyle::None;  // for TopAndBottom: the bottom line
};

struct BuiltinStyle {
  std::string_view name;
  Color font_color;
  bool bold = false;
  bool italic = false;
  float size = 11.0f;
  std::optional<Color> fill;  // solid
  Lines lines;
  std::string_view number_format = "General";
};

constexpr Color rgb(std::uint32_t value) { return Color::rgb(value); }
constexpr Color theme(std::uint8_t index, std::int16_t tint = 0) { return Color::theme(index, tint); }
constexpr Lines box(BorderStyle style, Color color) { return {Lines::Where::Box, style, color, BorderStyle::None}; }
constexpr Lines bottom(BorderStyle style, Color color) { return {Lines::Where::Bottom, style, color, BorderStyle::None}; }

// The heading font colour: dark 2 of the theme.
constexpr Color kHeadingColor = theme(3);
constexpr Color kAccent1 = theme(4);

const std::array kBuiltinStyles = {
    BuiltinStyle{"Normal", {}},
    BuiltinStyle{"Good", rgb(0x006100), false, false, 11, rgb(0xC6EFCE)},
    BuiltinStyle{"Bad", rgb(0x9C0006), false, false, 11, rgb(0xFFC7CE)},
    BuiltinStyle{"Neutral", rgb(0x9C5700), false, false, 11, rgb(0xFFEB9C)},
    BuiltinStyle{"Input", rgb(0x3F3F76), false, false, 11, rgb(0xFFCC99), box(BorderStyle::Thin, rgb(0x7F7F7F))},
    BuiltinStyle{"Output", rgb(0x3F3F3F), true, false, 11, rgb(0xF2F2F2), box(BorderStyle::Thin, rgb(0x3F3F3F))},
    BuiltinStyle{"Calculation", rgb(0xFA7D00), true, false, 11, rgb(0xF2F2F2), box(BorderStyle::Thin, rgb(0x7F7F7F))},
    BuiltinStyle{"Check Cell", rgb(0xFFFFFF), true, false, 11, rgb(0xA5A5A5), box(BorderStyle::Double, rgb(0x3F3F3F))},
    BuiltinStyle{"Linked Cell", rgb(0xFA7D00), false, false, 11, std::nullopt, bottom(BorderStyle::Double, rgb(0xFF8001))},
    BuiltinStyle{"Note", {}, false, false, 11, rgb(0xFFFFCC), box(BorderStyle::Thin, rgb(0xB2B2B2))},
    BuiltinStyle{"Warning Text", rgb(0xFF0000)},
    BuiltinStyle{"Explanatory Text", rgb(0x7F7F7F), false, true},
    BuiltinStyle{"Title", kHeadingColor, false, false, 18},  // the theme's heading font
    BuiltinStyle{"Heading 1", kHeadingColor, true, false, 15, std::nullopt, bottom(BorderStyle::Thick, kAccent1)},
    BuiltinStyle{"Heading 2", kHeadingColor, true, false, 13, std::nullopt, bottom(BorderStyle::Thick, theme(4, 500))},
    BuiltinStyle{"Heading 3", kHeadingColor, true, false, 11, std::nullopt, bottom(BorderStyle::Medium, theme(4, 400))},
    BuiltinStyle{"Heading 4", kHeadingColor, true},
    BuiltinStyle{"Total", {}, true, false, 11, std::nullopt,
                 {Lines::Where::TopAndBottom, BorderStyle::Thin, kAccent1, BorderStyle::Double}},
    BuiltinStyle{"Comma", {}, false, false, 11, std::nullopt, {},
                 R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))"},
    BuiltinStyle{"Comma [0]", {}, false, false, 11, std::nullopt, {}, R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))"},
    BuiltinStyle{"Currency", {}, false, false, 11, std::nullopt, {},
                 R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
    BuiltinStyle{"Currency [0]", {}, false, false, 11, std::nullopt, {},
                 R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))"},
    BuiltinStyle{"Percent", {}, false, false, 11, std::nullopt, {}, "0%"},
};

constexpr std::array<std::string_view, 5> kNumberFormatStyles = {"Comma", "Comma [0]", "Currency", "Currency [0]",
                                                                 "Percent"};

// The base every built-in style starts from.
model::Style base_style() {
  model::Style style;
  style.font = model::Font{};
  style.num_fmt = model::general_format_code();
  return style;
}

model::Fill solid(Color color) { return {model::PatternType::Solid, color, Color::automatic()}; }

model::Style from_row(const BuiltinStyle& row, const model::Theme& theme) {
  model::Style style = base_style();
  style.font.color = row.font_color;
  style.font.bold = row.bold;
  style.font.italic = row.italic;
  style.font.size = row.size;
  if (row.name == "Title") style.font.name = theme.major_font;
  if (row.fill) style.fill = solid(*row.fill);
  const model::BorderLine line{row.lines.style, row.lines.color};
  switch (row.lines.where) {
    case Lines::Where::None: break;
    case Lines::Where::Box: style.borders.left = style.borders.right = style.borders.top = style.borders.bottom = line; break;
    case Lines::Where::Bottom: style.borders.bottom = line; break;
    case Lines::Where::TopAndBottom:
      style.borders.top = line;
      style.borders.bottom = {row.lines.bottom_style, row.lines.color};
      break;
  }
  style.num_fmt = model::make_format_code(row.number_format);
  return style;
}

// "Accent1" .. "Accent6", leading zeros allowed: the accent's number, else nothing.
std::optional<int> accent_number(std::string_view text) {
  constexpr std::string_view kPrefix = "Accent";
  if (!text.starts_with(kPrefix)) return std::nullopt;
  std::string_view digits = text.substr(kPrefix.size());
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  if (digits.size() > 1) return std::nullopt;  // 10 and more
  const int n = digits.front() - '0';
  if (n < 1 || n > 6) return std::nullopt;
  return n;
}

// "Accent3", "20% - Accent1": a solid accent fill, lighter by the percentage's complement.
std::optional<model::Style> accent_style(std::string_view name) {
  constexpr std::string_view kSeparator = "% - ";
  std::optional<int> percent;
  std::string_view accent = name;
  if (const std::size_t at = name.find(kSeparator); at != std::string_view::npos) {
    accent = name.substr(at + kSeparator.size());
    // A whole number of the signed 16-bit range, a sign allowed; anything else is passed over.
    std::string_view digits = name.substr(0, at);
    const bool plus = digits.starts_with('+');
    if (plus) digits.remove_prefix(1);
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (!digits.empty() && !(plus && digits.front() == '-') && error == std::errc() &&
        end == digits.data() + digits.size()) {
      percent = value;
    }
  }
  const std::optional<int> n = accent_number(accent);
  if (!n) return std::nullopt;
  model::Style style = base_style();
  const auto index = static_cast<std::uint8_t>(*n + 3);
  if (percent) {
    const int tint = std::clamp(1000 - 10 * *percent, 0, 1000);
    style.fill = solid(theme(index, static_cast<std::int16_t>(tint)));
    style.font.color = theme(*percent < 60 ? 1 : 0);
  } else {
    style.fill = solid(theme(index));
    style.font.color = theme(0);
  }
  return style;
}

}  // namespace

std::optional<model::Style> builtin_cell_style(std::string_view name, const model::Theme& theme) {
  for (const BuiltinStyle& row : kBuiltinStyles) {
    if (row.name == name) return from_row(row, theme);
  }
  return accent_style(name);
}

// The workbook's own style of a name, compared without letter case.
const model::Style* own_cell_style(const model::Workbook& workbook, std::string_view name) {
  const auto own = std::ranges::find_if(workbook.cell_styles, [&](const auto& named) {
    return core::eq_ignore_ascii_case(named.first, name);
  });
  return own == workbook.cell_styles.end() ? nullptr : &own->second;
}

bool is_number_format_style_name(std::string_view name) noexcept {
  return std::ranges::find(kNumberFormatStyles, name) != kNumberFormatStyles.end();
}

namespace {

EngineResult<JsonValue> run_cell_style(Engine& engine, const JsonValue& params) {
  TB_TRY(const NameParams p, read_params<NameParams>(params));
  const std::string name = p.name.value_or("Normal");
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  CellStyleEntry entry;
  if (const model::Style* own = own_cell_style(workbook, name)) {
    entry.style = *own;
  } else if (std::optional<model::Style> builtin = builtin_cell_style(name, workbook.theme)) {
    entry.style = *std::move(builtin);
  } else {
    return std::unexpected(EngineError::invalid_params_here("unknown cell style `" + name + "`"));
  }
  entry.number_format_only = is_number_format_style_name(name);
  return format_params_target(engine, p, [&entry](model::StyleTable& table, std::uint32_t id) {
    return restyle_cell_style(table, id, entry);
  });
}

/// A named style taken from a cell: `fromCell` on the active sheet, else the active cell.
struct NewCellStyleParams {
  std::optional<std::string> name;
  AnyParam from_cell;
  static const jsonbook::RecordSpec& record_spec() {
    using P = NewCellStyleParams;
    static const jsonbook::RecordTable table("NewCellStyleParams",
                                             {param<&P::name>("name"), param<&P::from_cell>("fromCell")});
    return table.spec();
  }
};

// A later style of the same name, in any letter case, replaces the earlier one and goes last.
EngineResult<JsonValue> run_new_cell_style(Engine& engine, const JsonValue& params) {
  TB_TRY(const NewCellStyleParams p, read_params<NewCellStyleParams>(params));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  TB_TRY(const std::optional<core::CellRef> given, resolve_cell(engine, p.from_cell, "fromCell", workbook.active_sheet));
  const core::CellRef from = given.value_or(doc->selection.active);
  const model::Style style = workbook.styles.get(sheet->style_index_at(from.row, from.col));
  const std::string& name = *p.name;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    std::erase_if(txn.workbook.cell_styles,
                  [&](const auto& named) { return core::eq_ignore_ascii_case(named.first, name); });
    txn.workbook.cell_styles.emplace_back(name, style);
    return JsonValue(nullptr);
  }));
  return JsonValue{{"name", name}};
}

}  // namespace

std::vector<CommandSpec> cell_style_rows() {
  return {
      {.id = "home.cellStyle", .label = "Cell Styles", .menu = {"Home", "Styles"},
       .params = R"({range?, name: "Good"|"Bad"|"Neutral"|"Heading 1"|"Title"|"Total"|"Accent1"…|"Normal"})",
       .enabled = enabled_when_workbook_open, .run = run_cell_style, .params_spec = &NameParams::record_spec},
      {.id = "home.newCellStyle", .label = "New Cell Style…", .menu = {"Home", "Styles"},
       .params = R"({name, fromCell?: "A1" (default: active cell)})", .enabled = enabled_when_workbook_open,
       .run = run_new_cell_style, .params_spec = &NewCellStyleParams::record_spec},
  };
}

}  // namespace tabulon::engine::format

namespace tabulon::engine::display {

std::vector<std::string> cell_style_names(const model::Workbook& workbook) {
  std::vector<std::string> names;
  for (const auto& [name, style] : workbook.cell_styles) names.push_back(name);
  const auto add = [&](std::string name) {
    if (!format::own_cell_style(workbook, name)) names.push_back(std::move(name));
  };
  for (const format::BuiltinStyle& row : format::kBuiltinStyles) add(std::string(row.name));
  for (int percent : {0, 20, 40, 60})
    for (int accent = 1; accent <= 6; ++accent)
      add((percent ? std::to_string(percent) + "% - " : std::string()) + "Accent" + std::to_string(accent));
  return names;
}

std::optional<model::Style> named_cell_style(const model::Workbook& workbook, std::string_view name) {
  if (const model::Style* own = format::own_cell_style(workbook, name)) return *own;
  return format::builtin_cell_style(name, workbook.theme);
}

}  // namespace tabulon::engine::display
