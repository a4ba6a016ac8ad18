// The Number group: a preset or code, the accounting, percent and comma codes, and the
// decimal steps. Every command ends in one code applied to every cell of the target.
#include "cmd/format/number_formats.hpp"

#include <array>
#include <optional>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/core/coercion.hpp"

namespace tabulon::engine::format {
namespace {

using Preset = display::NumberFormatPreset;

constexpr std::string_view kAccountingCode = R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))";
constexpr std::string_view kCommaCode = R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))";

constexpr std::array<Preset, 12> kPresets = {{
    {"General", "General"},
    {"Number", "0.00"},
    {"Currency", R"("$"#,##0.00)"},
    {"Accounting", kAccountingCode},
    {"Short Date", "m/d/yyyy"},
    {"Long Date", "[$-F800]dddd, mmmm dd, yyyy"},
    {"Time", "[$-F400]h:mm:ss AM/PM"},
    {"Percentage", "0.00%"},
    {"Fraction", "# ?/?"},
    {"Scientific", "0.00E+00"},
    {"Text", "@"},
    {"Comma", kCommaCode},
}};

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kPercentCode = "0%";

bool is_placeholder(char ch) noexcept { return ch == '0' || ch == '#' || ch == '?'; }

// One ";" section with a decimal place more or fewer. Quoted text and bracketed parts
// ([Red], [$-F800]) hold no placeholders; an exponent ends the part that counts.
std::string adjust_section(std::string_view section, int step) {
  bool quoted = false;
  bool bracketed = false;
  std::optional<std::size_t> last_placeholder;
  std::optional<std::size_t> point;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char ch = section[i];
    if (ch == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (ch == '[') bracketed = true;
    if (ch == ']') bracketed = false;
    if (bracketed || ch == ']') continue;
    if (ch == 'E' || ch == 'e') break;
    if (is_placeholder(ch)) {
      last_placeholder = i;
    } else if (ch == '.' && !point) {
      point = i;
    }
  }
  std::string out(section);
  if (!last_placeholder) return out;
  if (step > 0) {
    out.insert(*last_placeholder + 1, point ? "0" : ".0");
    return out;
  }
  if (!point || *last_placeholder < *point) return out;
  out.erase(*last_placeholder, 1);
  if (*last_placeholder == *point + 1) out.erase(*point, 1);
  return out;
}

// "General" has no placeholders: the decimals come from the number the cell shows.
std::string adjust_general(const core::Value& value, int step) {
  const std::string shown = value.is_number() ? core::format_general_number(value.as_number()) : std::string();
  const std::size_t dot = shown.find('.');
  const long decimals = (dot == std::string::npos ? 0 : static_cast<long>(shown.size() - dot - 1)) + step;
  if (decimals <= 0) return "0";
  return "0." + std::string(static_cast<std::size_t>(decimals), '0');
}

EngineResult<JsonValue> apply_number_format_code(Engine& engine, const TargetParams& p, std::string_view code) {
  const model::SharedText shared = model::make_format_code(code);
  return format_params_target(engine, p, [&shared](model::StyleTable& table, std::uint32_t id) {
    return restyle_number_format(table, id, shared);
  });
}

EngineResult<JsonValue> apply_fixed_code(Engine& engine, const JsonValue& params, std::string_view code) {
  TB_TRY(const TargetParams p, read_params<TargetParams>(params));
  return apply_number_format_code(engine, p, code);
}

// The code comes from the active cell of the active sheet, wherever the command works.
EngineResult<JsonValue> step_decimals(Engine& engine, const JsonValue& params, int step) {
  TB_TRY(const TargetParams p, read_params<TargetParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const model::Sheet* sheet = workbook.sheet(workbook.active_sheet);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  const core::CellRef active = doc->selection.active;
  const model::Style& style = workbook.styles.get(sheet->style_index_at(active.row, active.col));
  const std::string code =
      adjust_format_decimals(style.number_format(), sheet->value_at(active.row, active.col), step);
  return apply_number_format_code(engine, p, code);
}

}  // namespace

}  // namespace tabulon::engine::format

namespace tabulon::engine::display {
std::span<const NumberFormatPreset> number_format_presets() noexcept { return format::kPresets; }
}  // namespace tabulon::engine::display

namespace tabulon::engine::format {

std::string number_format_preset_code(std::string_view name) {
  for (const Preset& preset : kPresets) {
    if (preset.name == name) return std::string(preset.code);
  }
  return std::string(name);
}

std::string accounting_format_code(std::string_view symbol) {
  if (symbol.empty()) return std::string(kCommaCode);
  std::string code;
  std::string_view rest = kAccountingCode;
  // The code's sections quote the symbol as "$"; each becomes the given one.
  for (std::size_t at = rest.find(R"("$")"); at != std::string_view::npos; at = rest.find(R"("$")")) {
    code.append(rest.substr(0, at)).append("\"").append(symbol).append("\"");
    rest.remove_prefix(at + 3);
  }
  return code.append(rest);
}

std::string adjust_format_decimals(std::string_view code, const core::Value& value, int step) {
  if (code == kGeneral) return adjust_general(value, step);
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = code.find(';', start);
    out += adjust_section(code.substr(start, semicolon - start), step);
    if (semicolon == std::string_view::npos) break;
    out += ';';
    start = semicolon + 1;
  }
  return out;
}

namespace {

EngineResult<JsonValue> run_number_format(Engine& engine, const JsonValue& params) {
  TB_TRY(const NumberFormatParams p, read_params<NumberFormatParams>(params));
  std::string code;
  if (p.code) {
    code = *p.code;
  } else if (p.format) {
    code = number_format_preset_code(*p.format);
  } else {
    return std::unexpected(EngineError::invalid_params_here("missing `format` or `code`"));
  }
  return apply_number_format_code(engine, TargetParams{{p.range, p.cell, p.sheet}}, code);
}

EngineResult<JsonValue> run_accounting(Engine& engine, const JsonValue& params) {
  TB_TRY(const AccountingParams p, read_params<AccountingParams>(params));
  // A quote would end the quoted symbol early and leave a code that reads differently.
  if (p.symbol && p.symbol->find('"') != std::string::npos) {
    return std::unexpected(EngineError::invalid_params_here("`symbol` cannot hold a double quote"));
  }
  return apply_number_format_code(engine, TargetParams{{p.range, p.cell, p.sheet}},
                                  accounting_format_code(p.symbol.value_or("$")));
}

}  // namespace

std::vector<CommandSpec> number_format_rows() {
  const std::vector<std::string_view> number = {"Home", "Number"};
  return {
      {.id = "home.numberFormat", .label = "Number Format", .menu = number,
       .params = R"({range?, format: "General"|"Number"|"Currency"|"Accounting"|"Short Date"|"Long Date"|"Time"|)"
                 R"("Percentage"|"Fraction"|"Scientific"|"Text" | code: "0.00"})",
       .enabled = enabled_when_workbook_open, .run = run_number_format,
       .params_spec = &NumberFormatParams::record_spec},
      {.id = "home.accounting", .label = "Accounting Number Format", .menu = number,
       .params = R"({range?, symbol?: "$"})", .enabled = enabled_when_workbook_open, .run = run_accounting,
       .params_spec = &AccountingParams::record_spec},
      {.id = "home.percent", .label = "Percent Style", .menu = number,
       .params = "{range?}", .enabled = enabled_when_workbook_open,
       .run = [](Engine& engine, const JsonValue& params) { return apply_fixed_code(engine, params, kPercentCode); },
       .params_spec = &TargetParams::record_spec},
      {.id = "home.comma", .label = "Comma Style", .menu = number, .params = "{range?}",
       .enabled = enabled_when_workbook_open,
       .run = [](Engine& engine, const JsonValue& params) { return apply_fixed_code(engine, params, kCommaCode); },
       .params_spec = &TargetParams::record_spec},
      {.id = "home.increaseDecimal", .label = "Increase Decimal", .menu = number, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<step_decimals, +1>,
       .params_spec = &TargetParams::record_spec},
      {.id = "home.decreaseDecimal", .label = "Decrease Decimal", .menu = number, .params = "{range?}",
       .enabled = enabled_when_workbook_open, .run = with<step_decimals, -1>,
       .params_spec = &TargetParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
