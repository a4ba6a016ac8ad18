// pivot.valueSettings: how one value field is summarised, captioned, shown and formatted,
// edited on a copy of the record in the pivot edit frame.
#include <string>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::pivot {
namespace {

constexpr std::string_view kSettings = "pivot.valueSettings";
// Counted in bytes, not characters, so a code with multi-byte characters reaches the limit sooner.
// 255 bytes pass, 256 are refused.
constexpr std::size_t kMaxFormatBytes = 255;
constexpr std::string_view kBadNumberFormat = "`numberFormat` is a format code or null";

// The loosely typed members are checked by the code that uses them: `pivot` by resolve_target,
// `index` by index_param, and `number_format` in run_value_settings, which has to tell an absent
// value from a null one.
struct ValueSettingsParams {
  std::optional<std::string> field;
  AnyParam pivot;
  std::optional<bool> replace;
  AnyParam index;
  std::optional<std::string> func;
  std::optional<std::string> show_as;
  std::optional<std::string> name;
  AnyParam number_format;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ValueSettingsParams;
    return describe_params<P>(
        "ValueSettingsParams",
        std::array{param<&P::field>("field"), param<&P::pivot>("pivot"), param<&P::replace>("replace"),
                   param<&P::index>("index"), param<&P::func>("func"), param<&P::show_as>("showAs"),
                   param<&P::name>("name"), param<&P::number_format>("numberFormat")});
  }
};

// Folds ASCII letters only: "SALES" matches "Sales", while an accented capital doesn't match its
// small letter.
bool same_value_settings(std::string_view a, std::string_view b) { return core::eq_ignore_ascii_case(a, b); }

std::optional<model::ShowAs> parse_show_as(std::string_view word) {
  using model::ShowAs;
  // The word is lowered before it is compared, so a new entry has to be written in lower case here
  // or it can't match.
  static constexpr std::pair<std::string_view, ShowAs> kWords[] = {
      {"normal", ShowAs::Normal},
      {"none", ShowAs::Normal},
      {"percentofgrandtotal", ShowAs::PercentOfGrandTotal},
      {"percentofcolumntotal", ShowAs::PercentOfColumnTotal},
      {"percentofrowtotal", ShowAs::PercentOfRowTotal},
      {"runningtotal", ShowAs::RunningTotal},
      {"rank", ShowAs::Rank},
  };
  const std::string lower = core::ascii_lower(word);
  for (const auto& [text, show_as] : kWords) {
    if (lower == text) return show_as;
  }
  return std::nullopt;
}

// A caption still the default one of its function: equal to it, or it followed by digits only.
bool is_default_caption(std::string_view caption, std::string_view default_caption) {
  // With the default "Sum of Sales", both "sum of sales" and "Sum of Sales2" count as default, but
  // "Sum of Sales 2" doesn't, because the space isn't a digit.
  if (same_value_settings(caption, default_caption)) return true;
  if (!caption.starts_with(default_caption) || caption.size() == default_caption.size()) return false;
  return std::ranges::all_of(caption.substr(default_caption.size()),
                             [](char c) { return c >= '0' && c <= '9'; });
}

// Finds the position in `pivot.values` that the command means. `index` wins over `field`, and with
// neither the choice is made only when there is a single value field to choose.
EngineResult<std::size_t> chosen_value_field(const model::PivotTable& pivot, const ValueSettingsParams& p) {
  const auto invalid = [](std::string message) {
    return std::unexpected(EngineError::invalid_params_msg(kSettings, std::move(message)));
  };
  // A value that index_param turns down counts as not given, and the search goes on with `field`.
  if (const std::optional<std::size_t> index = index_param(p.index)) {
    if (*index >= pivot.values.size()) return invalid("no value field at that index");
    return *index;
  }
  if (p.field) {
    // Captions are searched through to the end before any source column is tried, so a caption
    // match on a later field beats a column match on an earlier one.
    for (std::size_t i = 0; i < pivot.values.size(); ++i) {
      if (same_value_settings(pivot.values[i].name, *p.field)) return i;
    }
    for (std::size_t i = 0; i < pivot.values.size(); ++i) {
      // One column can feed several value fields. The first of them is taken here, and the others
      // are reached by caption or by `index`.
      if (same_value_settings(pivot.values[i].source_col, *p.field)) return i;
    }
    return invalid(fill_message("`{}` isn't in the values area", {*p.field}));
  }
  if (pivot.values.size() == 1) return 0;
  return invalid("pass `field` or `index`");
}

EngineResult<JsonValue> run_value_settings(Engine& engine, const JsonValue& params) {
  TB_TRY(const ValueSettingsParams p, read_params<ValueSettingsParams>(params));
  // The words are parsed before the target is resolved, so a bad `func`, `showAs` or
  // `numberFormat` fails before the edit frame copies anything.
  std::optional<model::PivotFunc> func;
  if (p.func) {
    func = parse_func(*p.func);
    if (!func) return std::unexpected(EngineError::invalid_params_here(fill_message("unknown function `{}`", {*p.func})));
  }
  std::optional<model::ShowAs> show_as;
  if (p.show_as) {
    show_as = parse_show_as(*p.show_as);
    if (!show_as) return std::unexpected(EngineError::invalid_params_here(fill_message("unknown showAs `{}`", {*p.show_as})));
  }
  // Absent keeps the format, null or "" clears it, a text sets it.
  const std::optional<JsonValue>& format = p.number_format.value;
  // The edit body calls get_ref<std::string> on anything that isn't null, so only null or a string
  // may get past this test.
  if (format && !format->is_null() && !(format->is_string() && format->get_ref<const std::string&>().size() <= kMaxFormatBytes)) {
    return std::unexpected(EngineError::invalid_params_here(std::string(kBadNumberFormat)));
  }
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    model::PivotTable& pivot = edit.pivot;
    TB_TRY(const std::size_t i, chosen_value_field(pivot, p));
    // Edited aside and stored only at the end, so the caption checks below still compare against
    // the list as it was.
    model::PivotValue value = pivot.values[i];
    if (func) {
      // Has to run while `value.func` is still the old function, because the old default caption
      // is built from it. A caption the user chose, such as "Total", stays when the function
      // changes.
      if (is_default_caption(value.name, default_value_caption(value.func, value.source_col))) {
        value.name = unique_value_caption(pivot.values, i, default_value_caption(*func, value.source_col));
      }
      value.func = *func;
    }
    // Comes after the function change, so a name given along with `func` replaces the caption
    // generated above.
    if (p.name) {
      const std::string_view name = core::trim_white_space(*p.name);
      if (name.empty()) return std::unexpected(failed_error_from_str("The name isn't valid."));
      // A caption may equal neither a column name of the source nor another value field's caption.
      if (header_position(edit.fields.names, name) || value_caption_taken(pivot.values, i, name)) {
        return std::unexpected(failed_error_from_str(kNameTaken));
      }
      value.name = std::string(name);
    }
    if (show_as) value.show_as = *show_as;
    if (format) {
      if (format->is_null() || format->get_ref<const std::string&>().empty()) {
        value.number_format.reset();
      } else {
        value.number_format = format->get<std::string>();
      }
    }
    pivot.values[i] = value;
    // Returns the final caption, since the caller can't know which one was generated.
    // run_pivot_edit adds "range" to this object.
    return JsonValue{{"name", value.name}};
  });
}

}  // namespace

std::vector<CommandSpec> value_settings_rows() {
  return {
      {.id = "pivot.valueSettings",
       .label = "Value Field Settings",
       .menu = {"PivotTable Analyze", "Active Field"},
       .params = R"({pivot?, field: caption or source field | index: n, func?, name?, showAs?: normal|percentOfGrandTotal|percentOfColumnTotal|percentOfRowTotal|runningTotal|rank, numberFormat?: "#,##0" | null, replace?})",
       .enabled = enabled_when_workbook_open,
       .run = run_value_settings,
       .params_spec = &ValueSettingsParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
