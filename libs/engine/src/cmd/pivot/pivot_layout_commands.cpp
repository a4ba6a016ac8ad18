// pivot.layout (also pivot.reportLayout and pivot.style), pivot.grandTotals and
// pivot.subtotals: the report form, its totals, headers and style. The two narrower commands
// turn their words into the settings of pivot.layout, whose words their errors name.
#include <string>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::pivot {
namespace {

constexpr std::string_view kLayout = "pivot.layout";
constexpr std::size_t kMaxStyleBytes = 64;

// The raw words of pivot.layout, also read for pivot.reportLayout and pivot.style, so those two
// take every word listed here. A new setting needs a member and an entry in record_spec, then its
// part in LayoutSettings, read_layout and apply_layout.
struct LayoutParams {
  std::optional<std::string> layout;
  // A boolean or a word, so its type is sorted out in read_layout.
  AnyParam subtotals;
  std::optional<std::string> style;
  std::optional<bool> grand_totals_rows;
  std::optional<bool> grand_totals_cols;
  std::optional<bool> show_headers;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = LayoutParams;
    return describe_params<P>(
        "PivotLayoutParams",
        std::array{param<&P::layout>("layout"), param<&P::subtotals>("subtotals"), param<&P::style>("style"),
                   param<&P::grand_totals_rows>("grandTotalsRows"), param<&P::grand_totals_cols>("grandTotalsCols"),
                   param<&P::show_headers>("showHeaders"), param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

// With a mode, rows and cols are ignored; without one, each sets its own side and an omitted side
// stays as it is.
struct GrandTotalsParams {
  std::optional<std::string> mode;
  std::optional<bool> rows;
  std::optional<bool> cols;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = GrandTotalsParams;
    return describe_params<P>("GrandTotalsParams",
                              std::array{param<&P::mode>("mode"), param<&P::rows>("rows"), param<&P::cols>("cols"),
                                         param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

struct SubtotalsParams {
  std::optional<std::string> mode;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SubtotalsParams;
    return describe_params<P>("SubtotalsParams", std::array{param<&P::mode>("mode"), param<&P::pivot>("pivot"),
                                                            param<&P::replace>("replace")});
  }
};

// What a layout edit sets; each member left empty keeps the record's setting.
struct LayoutSettings {
  std::optional<model::PivotLayout> layout;
  std::optional<bool> subtotals;
  std::optional<bool> subtotals_top;
  std::optional<std::string> style;
  std::optional<bool> grand_totals_rows;
  std::optional<bool> grand_totals_cols;
  std::optional<bool> show_headers;
};

EngineError layout_invalid(std::string message) { return EngineError::invalid_params_msg(kLayout, std::move(message)); }

// One word can fill two settings: "bottom" turns subtotals on and sets subtotals_top to false. The
// word is compared in lower case, and the error shows it that way too.
EngineStatus read_subtotals_word(std::string_view word, LayoutSettings& out) {
  const std::string lower = core::ascii_lower(word);
  if (lower == "top" || lower == "bottom") {
    out.subtotals = true;
    out.subtotals_top = lower == "top";
  } else if (lower == "none" || lower == "off") {
    // The position stays empty, so the record keeps its own and a later `subtotals: true` shows
    // them there again.
    out.subtotals = false;
  } else {
    return std::unexpected(layout_invalid(fill_message("unknown subtotals `{}` (top|bottom|none)", {lower})));
  }
  return {};
}

// Checks the words in turn and returns at the first one it cannot take. This runs before
// apply_layout, so a bad word leaves the pivot unedited even when the others are good.
EngineResult<LayoutSettings> read_layout(const LayoutParams& p) {
  LayoutSettings out;
  if (p.layout) {
    const std::string lower = core::ascii_lower(*p.layout);
    if (lower == "compact") {
      out.layout = model::PivotLayout::Compact;
    } else if (lower == "outline") {
      out.layout = model::PivotLayout::Outline;
    } else if (lower == "tabular") {
      out.layout = model::PivotLayout::Tabular;
    } else {
      return std::unexpected(layout_invalid(fill_message("unknown layout `{}` (compact|outline|tabular)", {lower})));
    }
  }
  // A JSON null counts as not given and keeps the record's setting.
  if (const auto& given = p.subtotals.value; given && !given->is_null()) {
    if (given->is_boolean()) {
      out.subtotals = given->get<bool>();
    } else if (given->is_string()) {
      TB_TRY_STATUS(read_subtotals_word(given->get<std::string>(), out));
    } else {
      return std::unexpected(layout_invalid("invalid type: " + json_found_text(*given) + ", expected a boolean or top|bottom|none"));
    }
  }
  if (p.style) {
    // The limit counts bytes, not characters: a name of 64 bytes passes, one of 65 does not.
    if (p.style->size() > kMaxStyleBytes) return std::unexpected(layout_invalid("style name too long"));
    out.style = *p.style;  // any name: an unknown one draws with the default palette
  }
  // Copied as optionals: an omitted flag stays empty instead of turning into false.
  out.grand_totals_rows = p.grand_totals_rows;
  out.grand_totals_cols = p.grand_totals_cols;
  out.show_headers = p.show_headers;
  return out;
}

// The last step of all three run functions. The target is resolved first, so a failure there ends
// the command before the edit begins; inside the edit only the settings that hold a value are
// written.
EngineResult<JsonValue> apply_layout(Engine& engine, const AnyParam& target, bool replace, const LayoutSettings& s) {
  TB_TRY(const PivotAt at, resolve_target(engine, target));
  return run_pivot_edit(engine, at, replace, [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    model::PivotTable& pivot = edit.pivot;
    if (s.layout) {
      pivot.layout = *s.layout;
      // Tabular moves the subtotals to the bottom; compact and outline leave their position alone.
      // With layout "tabular" and subtotals "top", false is written here and true a few lines
      // below.
      if (*s.layout == model::PivotLayout::Tabular) pivot.subtotals_top = false;
    }
    // After the layout, so that an explicit position wins over the tabular one.
    if (s.subtotals) pivot.subtotals = *s.subtotals;
    if (s.subtotals_top) pivot.subtotals_top = *s.subtotals_top;
    if (s.style) pivot.style = *s.style;
    if (s.grand_totals_rows) pivot.grand_totals_rows = *s.grand_totals_rows;
    if (s.grand_totals_cols) pivot.grand_totals_cols = *s.grand_totals_cols;
    if (s.show_headers) pivot.show_headers = *s.show_headers;
    // The answer names the layout the pivot has after the edit, even when the command set
    // something else, such as the style.
    return JsonValue{{"layout", layout_word(pivot.layout)}};
  });
}

EngineResult<JsonValue> run_layout(Engine& engine, const JsonValue& params) {
  TB_TRY(const LayoutParams p, read_params<LayoutParams>(params));
  TB_TRY(const LayoutSettings settings, read_layout(p));
  return apply_layout(engine, p.pivot, p.replace.value_or(false), settings);
}

EngineResult<JsonValue> run_grand_totals(Engine& engine, const JsonValue& params) {
  TB_TRY(const GrandTotalsParams p, read_params<GrandTotalsParams>(params));
  LayoutSettings settings;
  if (p.mode) {
    const std::string lower = core::ascii_lower(*p.mode);
    if (lower == "on" || lower == "off") {
      settings.grand_totals_rows = settings.grand_totals_cols = lower == "on";
    } else if (lower == "rows" || lower == "cols" || lower == "columns") {
      // A mode sets both sides, so "rows" also turns the column totals off, whereas the parameter
      // rows set to true leaves them alone.
      settings.grand_totals_rows = lower == "rows";
      settings.grand_totals_cols = lower != "rows";
    } else {
      // The mode is no word of pivot.layout, so this error is not made by layout_invalid.
      return std::unexpected(EngineError::invalid_params_here(
          fill_message("unknown mode `{}` (off|on|rows|columns)", {lower})));
    }
  } else {
    // Either may be empty, and with both empty the edit runs without changing a total.
    settings.grand_totals_rows = p.rows;
    settings.grand_totals_cols = p.cols;
  }
  return apply_layout(engine, p.pivot, p.replace.value_or(false), settings);
}

EngineResult<JsonValue> run_subtotals(Engine& engine, const JsonValue& params) {
  TB_TRY(const SubtotalsParams p, read_params<SubtotalsParams>(params));
  LayoutSettings settings;
  // A missing mode counts as "top", so the bare command turns subtotals on at the top. That
  // position is written on a tabular pivot as well, since no layout is set here.
  TB_TRY_STATUS(read_subtotals_word(p.mode.value_or("top"), settings));
  return apply_layout(engine, p.pivot, p.replace.value_or(false), settings);
}

}  // namespace

// Three of the five rows share run_layout and its spec. That function does not know which of them
// called it, so each can set whatever LayoutParams holds. The words in the params texts repeat
// those the readers above compare with and have to change along with them.
std::vector<CommandSpec> layout_rows() {
  const std::vector<std::string_view> layout = {"PivotTable Design", "Layout"};
  return {
      {.id = "pivot.layout",
       .label = "PivotTable Layout",
       .menu = layout,
       .params = R"({pivot?, layout?: compact|outline|tabular, grandTotalsRows?: bool, grandTotalsCols?: bool, subtotals?: bool|top|bottom|none, style?: "PivotStyleLight16", showHeaders?: bool, replace?})",
       .enabled = enabled_when_workbook_open,
       .run = run_layout,
       .params_spec = &LayoutParams::record_spec},
      {.id = "pivot.grandTotals",
       .label = "Grand Totals",
       .menu = layout,
       .params = "{pivot?, mode?: off|on|rows|columns, rows?: bool, cols?: bool}",
       .enabled = enabled_when_workbook_open,
       .run = run_grand_totals,
       .params_spec = &GrandTotalsParams::record_spec},
      {.id = "pivot.subtotals",
       .label = "Subtotals",
       .menu = layout,
       .params = "{pivot?, mode: none|top|bottom}",
       .enabled = enabled_when_workbook_open,
       .run = run_subtotals,
       .params_spec = &SubtotalsParams::record_spec},
      {.id = "pivot.reportLayout",
       .label = "Report Layout",
       .menu = layout,
       .params = "{pivot?, layout: compact|outline|tabular}",
       .enabled = enabled_when_workbook_open,
       .run = run_layout,
       .params_spec = &LayoutParams::record_spec},
      {.id = "pivot.style",
       .label = "PivotTable Styles",
       .menu = {"PivotTable Design", "PivotTable Styles"},
       .params = R"({pivot?, style: "PivotStyleMedium9"})",
       .enabled = enabled_when_workbook_open,
       .run = run_layout,
       .params_spec = &LayoutParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
