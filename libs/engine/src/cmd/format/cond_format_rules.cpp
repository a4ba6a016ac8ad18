// Conditional-format rules by command: one made from a compact description and put first,
// rules cleared from ranges or the whole sheet, and the list shown, reordered or cut. Rules
// are evaluated where cells are shown, so these commands change no cell and recalculate
// nothing; a rule is one record whatever the size of its ranges.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cmd/format/format_cells.hpp"
#include "cmd/format/format_commands.hpp"
#include "helpers/color_param.hpp"
#include "helpers/typed_input.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"

namespace tabulon::engine::format {
namespace {

using model::CfRule;
using model::CfValue;
using model::Color;

/// A threshold of a data bar: {type: min|max|num|percent|percentile|formula, value}.
struct ThresholdParams {
  std::optional<std::string> type;
  AnyParam value;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ThresholdParams;
    static const jsonbook::RecordTable table("ThresholdParams", {param<&P::type>("type"), param<&P::value>("value")});
    return table.spec();
  }
};

/// The compact description of a rule; every member may be left out.
struct RuleParams {
  std::optional<std::string> type;
  std::optional<std::string> op;
  AnyParam value;
  AnyParam value2;
  std::optional<std::string> formula;
  std::optional<std::string> text;
  bool bottom = false;
  bool percent = false;
  AnyParam rank;
  bool below = false;
  std::optional<std::string> period;
  std::optional<std::vector<JsonValue>> colors;
  std::optional<ThresholdParams> min;
  std::optional<ThresholdParams> max;
  std::optional<ColorParam> color;
  bool gradient = true;
  std::optional<std::string> set;
  bool reverse = false;
  AnyParam style;
  std::optional<std::string> preset;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RuleParams;
    static const jsonbook::RecordTable table(
        "RuleParams",
        {param<&P::type>("type"), param<&P::op>("operator"), param<&P::value>("value"), param<&P::value2>("value2"),
         param<&P::formula>("formula"), param<&P::text>("text"), param<&P::bottom>("bottom"),
         param<&P::percent>("percent"), param<&P::rank>("rank"), param<&P::below>("below"),
         param<&P::period>("period"), param<&P::colors>("colors"), param<&P::min>("min"), param<&P::max>("max"),
         param<&P::color>("color"), param<&P::gradient>("gradient"), param<&P::set>("set"),
         param<&P::reverse>("reverse"), param<&P::style>("style"), param<&P::preset>("preset")});
    return table.spec();
  }
};

struct CondFormatParams : CellTarget {
  std::optional<RuleParams> rule;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CondFormatParams;
    return describe_params<P>("CondFormatParams", target_params<P>(), {param<&P::rule>("rule")});
  }
};

struct ClearRulesParams {
  std::optional<std::string> range;
  std::optional<std::string> cell;
  bool whole_sheet = false;
  static const jsonbook::RecordSpec& record_spec();
};

// `sheet` is the switch "the whole sheet" here; the sheet itself comes from the reference
// prefix or is the active one.
const jsonbook::RecordSpec& ClearRulesParams::record_spec() {
  using P = ClearRulesParams;
  static const jsonbook::RecordTable table("ClearRulesParams", {param<&P::range>("range"), param<&P::cell>("cell"),
                                                                param<&P::whole_sheet>("sheet")});
  return table.spec();
}

struct ManageRulesParams {
  AnyParam remove;
  AnyParam move_up;
  AnyParam move_down;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ManageRulesParams;
    static const jsonbook::RecordTable table(
        "ManageRulesParams", {param<&P::remove>("delete"), param<&P::move_up>("moveUp"),
                              param<&P::move_down>("moveDown"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// ---- the rule description ----

struct OperatorWord {
  std::string_view word;
  model::ValidationOp op;
};
constexpr std::array<OperatorWord, 12> kOperatorWords = {{
    {"between", model::ValidationOp::Between},
    {"notBetween", model::ValidationOp::NotBetween},
    {"equal", model::ValidationOp::Equal},
    {"notEqual", model::ValidationOp::NotEqual},
    {"greater", model::ValidationOp::Greater},
    {"greaterThan", model::ValidationOp::Greater},
    {"less", model::ValidationOp::Less},
    {"lessThan", model::ValidationOp::Less},
    {"greaterOrEqual", model::ValidationOp::GreaterOrEqual},
    {"greaterThanOrEqual", model::ValidationOp::GreaterOrEqual},
    {"lessOrEqual", model::ValidationOp::LessOrEqual},
    {"lessThanOrEqual", model::ValidationOp::LessOrEqual},
}};

struct Preset {
  std::string_view name;
  std::optional<std::uint32_t> font;
  std::optional<std::uint32_t> fill;
  bool red_border = false;
};
// The first row is also what every other word gives.
constexpr std::array<Preset, 8> kPresets = {{
    {"lightRedFillDarkRedText", 0x9C0006, 0xFFC7CE},
    {"lightRedFill", std::nullopt, 0xFFC7CE},
    {"redText", 0x9C0006, std::nullopt},
    {"yellowFill", 0x9C5700, 0xFFEB9C},
    {"yellowFillDarkYellowText", 0x9C5700, 0xFFEB9C},
    {"greenFill", 0x006100, 0xC6EFCE},
    {"greenFillDarkGreenText", 0x006100, 0xC6EFCE},
    {"redBorder", std::nullopt, std::nullopt, true},
}};

model::Style preset_style(std::string_view name) {
  const auto found = std::ranges::find(kPresets, name, &Preset::name);
  const Preset& preset = found != kPresets.end() ? *found : kPresets.front();
  model::Style style;
  if (preset.font) style.font.color = Color::rgb(*preset.font);
  if (preset.fill) style.fill = {model::PatternType::Solid, Color::rgb(*preset.fill), Color::automatic()};
  if (preset.red_border) {
    const model::BorderLine line{model::BorderStyle::Thin, Color::rgb(0xC00000)};
    style.borders.left = style.borders.right = style.borders.top = style.borders.bottom = line;
  }
  return style;
}

EngineError wrong_type(const JsonValue& value, std::string_view key, std::string_view expected) {
  return EngineError::invalid_params_here("`rule." + std::string(key) + "`: invalid type: " + json_found_text(value) +
                                          ", expected " + std::string(expected));
}

// A number is kept as typed; a formula loses its "="; anything else becomes a text literal.
std::string cf_operand_formula(const JsonValue& value) {
  const std::string text = json_value_to_input_text(value);
  if (core::parse_number_trimmed(text)) return text;
  if (text.starts_with('=')) return text.substr(text.find_first_not_of('=') == std::string::npos
                                                    ? text.size()
                                                    : text.find_first_not_of('='));
  std::string literal = "\"";
  for (const char c : text) {
    literal += c;
    if (c == '"') literal += '"';
  }
  return literal + "\"";
}

std::string without_leading_equals(std::string text) {
  text.erase(0, std::min(text.find_first_not_of('='), text.size()));
  return text;
}

EngineResult<double> threshold_number(const AnyParam& value, std::string_view key) {
  if (!value.value || value.value->is_null()) return 0.0;
  if (!value.value->is_number()) return std::unexpected(wrong_type(*value.value, key, "a number"));
  return value.value->get<double>();
}

EngineResult<CfValue> cf_value_from_json(const std::optional<ThresholdParams>& given, CfValue fallback,
                                         std::string_view key) {
  if (!given) return fallback;
  const std::string type = given->type.value_or("");
  const std::string value_key = std::string(key) + ".value";
  if (type == "min") return CfValue{CfValue::Min{}};
  if (type == "max") return CfValue{CfValue::Max{}};
  if (type == "formula") {
    const std::optional<JsonValue>& value = given->value.value;
    if (!value || value->is_null()) return CfValue{CfValue::Formula{}};
    if (!value->is_string()) return std::unexpected(wrong_type(*value, value_key, "a string"));
    return CfValue{CfValue::Formula{value->get<std::string>()}};
  }
  TB_TRY(const double number, threshold_number(given->value, value_key));
  if (type == "percent") return CfValue{CfValue::Percent{number}};
  if (type == "percentile") return CfValue{CfValue::Percentile{number}};
  return CfValue{CfValue::Number{number}};
}

// A whole non-negative number keeps its low 32 bits; a fraction or a negative is the default.
EngineResult<std::uint32_t> rank_of(const AnyParam& rank) {
  constexpr std::uint32_t kDefault = 10;
  if (!rank.value || rank.value->is_null()) return kDefault;
  if (!rank.value->is_number()) return std::unexpected(wrong_type(*rank.value, "rank", "a number"));
  if (!rank.value->is_number_unsigned()) return kDefault;
  return static_cast<std::uint32_t>(rank.value->get<std::uint64_t>());
}

CfRule::ColorScale color_scale(const std::optional<std::vector<JsonValue>>& given) {
  std::vector<Color> colors;
  if (given) {
    for (const JsonValue& entry : *given) {
      if (std::optional<Color> color = parse_color_param(entry)) colors.push_back(*color);
    }
  } else {
    colors = {Color::rgb(0xF8696B), Color::rgb(0xFFEB84), Color::rgb(0x63BE7B)};
  }
  const auto at = [&](std::size_t i) { return i < colors.size() ? colors[i] : Color::automatic(); };
  if (colors.size() == 2) return {{{CfValue{CfValue::Min{}}, at(0)}, {CfValue{CfValue::Max{}}, at(1)}}};
  return {{{CfValue{CfValue::Min{}}, at(0)}, {CfValue{CfValue::Percentile{50}}, at(1)}, {CfValue{CfValue::Max{}}, at(2)}}};
}

EngineResult<model::Style> rule_style(const RuleParams& rule) {
  if (rule.style.value && !rule.style.value->is_null()) return patched_style(*rule.style.value, model::Style{});
  return preset_style(rule.preset.value_or(""));
}

template <class Kind>
CfRule styled(model::Style style) {
  return CfRule{Kind{std::move(style)}};
}

EngineResult<CfRule> build_rule(const RuleParams& rule) {
  TB_TRY(model::Style style, rule_style(rule));
  const std::string type = rule.type.value_or("cellIs");
  if (type == "cellIs") {
    const std::string word = rule.op.value_or("greater");
    const auto found = std::ranges::find(kOperatorWords, word, &OperatorWord::word);
    if (found == kOperatorWords.end()) {
      return std::unexpected(EngineError::invalid_params_here("unknown operator `" + word + "`"));
    }
    CfRule::CellIs cell_is{found->op, cf_operand_formula(rule.value.value.value_or(JsonValue(""))), std::nullopt,
                           std::move(style)};
    if (rule.value2.value) cell_is.b = cf_operand_formula(*rule.value2.value);
    return CfRule{std::move(cell_is)};
  }
  if (type == "expression") {
    return CfRule{CfRule::Expression{without_leading_equals(rule.formula.value_or("")), std::move(style)}};
  }
  const std::string text = rule.text.value_or("");
  if (type == "containsText") return CfRule{CfRule::ContainsText{text, std::move(style)}};
  if (type == "notContainsText") return CfRule{CfRule::NotContainsText{text, std::move(style)}};
  if (type == "beginsWith") return CfRule{CfRule::BeginsWith{text, std::move(style)}};
  if (type == "endsWith") return CfRule{CfRule::EndsWith{text, std::move(style)}};
  if (type == "blanks") return styled<CfRule::Blanks>(std::move(style));
  if (type == "noBlanks") return styled<CfRule::NoBlanks>(std::move(style));
  if (type == "errors") return styled<CfRule::Errors>(std::move(style));
  if (type == "noErrors") return styled<CfRule::NoErrors>(std::move(style));
  if (type == "duplicate") return styled<CfRule::Duplicate>(std::move(style));
  if (type == "unique") return styled<CfRule::Unique>(std::move(style));
  if (type == "top10") {
    TB_TRY(const std::uint32_t rank, rank_of(rule.rank));
    return CfRule{CfRule::Top10{rule.bottom, rule.percent, rank, std::move(style)}};
  }
  if (type == "aboveAverage") return CfRule{CfRule::AboveAverage{rule.below, false, 0, std::move(style)}};
  if (type == "timePeriod") return CfRule{CfRule::TimePeriod{rule.period.value_or("today"), std::move(style)}};
  if (type == "colorScale") return CfRule{color_scale(rule.colors)};
  if (type == "dataBar") {
    TB_TRY(const CfValue min, cf_value_from_json(rule.min, CfValue{CfValue::Min{}}, "min"));
    TB_TRY(const CfValue max, cf_value_from_json(rule.max, CfValue{CfValue::Max{}}, "max"));
    const Color color = parse_color_param(rule.color).value_or(Color::rgb(0x638EC6));
    return CfRule{CfRule::DataBar{min, max, color, rule.gradient, true}};
  }
  if (type == "iconSet") return CfRule{CfRule::IconSet{rule.set.value_or("3TrafficLights1"), {}, rule.reverse, true}};
  return std::unexpected(EngineError::invalid_params_here("unknown rule type `" + type + "`"));
}

EngineResult<std::vector<model::CondFormat>*> rules_of(Txn& txn, std::size_t sheet) {
  if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  return &model::sheet_make_mut(txn.workbook.sheets[sheet]).cond_formats;
}

// A misspelt member of the description is refused, as a misspelt parameter is: left to its
// default it would make a different rule without a word.
EngineStatus check_member_keys(const JsonValue& object, const jsonbook::RecordSpec& spec, std::string_view where) {
  if (!object.is_object()) return {};
  for (const auto& [key, value] : object.items()) {
    if (spec.keys->match(key) < spec.keys->size()) continue;
    return std::unexpected(EngineError::invalid_params_here("unknown member `" + key + "` of `" + std::string(where) +
                                                            "`; " + taken_keys_text(key, spec)));
  }
  return {};
}

EngineStatus check_rule_keys(const JsonValue& params) {
  if (!params.is_object() || !params.contains("rule")) return {};
  const JsonValue& rule = params["rule"];
  TB_TRY_STATUS(check_member_keys(rule, RuleParams::record_spec(), "rule"));
  for (const char* bound : {"min", "max"}) {
    if (rule.is_object() && rule.contains(bound)) {
      TB_TRY_STATUS(check_member_keys(rule[bound], ThresholdParams::record_spec(), std::string("rule.") + bound));
    }
  }
  return {};
}

// ---- the commands ----

EngineResult<JsonValue> run_conditional_format(Engine& engine, const JsonValue& params) {
  TB_TRY(const CondFormatParams p, read_params<CondFormatParams>(params));
  TB_TRY_STATUS(check_rule_keys(params));
  const std::optional<std::string>& reference = reference_text(p.range, p.cell);
  TB_TRY(std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, reference));
  if (!p.rule) {
    engine.ui_requests.emplace_back(DialogRequest{"newFormattingRule", JsonValue::object(), "`rule`"});
    return JsonValue(nullptr);
  }
  TB_TRY(CfRule rule, build_rule(*p.rule));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(std::vector<model::CondFormat> * rules, rules_of(txn, sheet));
    for (model::CondFormat& format : *rules) ++format.priority;
    rules->insert(rules->begin(), model::CondFormat{std::move(ranges), std::move(rule), 1, false});
    return JsonValue{{"rules", rules->size()}};
  });
}

bool meets_any(const core::RangeRef& range, const std::vector<core::RangeRef>& ranges) {
  return std::ranges::any_of(ranges, [&](const core::RangeRef& other) {
    return core::RangeRef::intersect(range, other).has_value();
  });
}

EngineResult<JsonValue> run_clear_rules(Engine& engine, const JsonValue& params) {
  TB_TRY(const ClearRulesParams p, read_params<ClearRulesParams>(params));
  const std::optional<std::string>& reference = reference_text(p.range, p.cell);
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, std::nullopt, reference));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(std::vector<model::CondFormat> * rules, rules_of(txn, sheet));
    if (p.whole_sheet) {
      rules->clear();
      return JsonValue(nullptr);
    }
    // An overlapping range goes whole; the rules left keep their priorities.
    for (model::CondFormat& format : *rules) {
      std::erase_if(format.ranges, [&](const core::RangeRef& range) { return meets_any(range, ranges); });
    }
    std::erase_if(*rules, [](const model::CondFormat& format) { return format.ranges.empty(); });
    return JsonValue(nullptr);
  });
}

JsonValue rules_listing(const model::Sheet& sheet) {
  JsonValue rows = JsonValue::array();
  for (const model::CondFormat& format : sheet.cond_formats) {
    JsonValue ranges = JsonValue::array();
    for (const core::RangeRef& range : format.ranges) ranges.push_back(range.to_a1());
    rows.push_back(JsonValue{{"ranges", std::move(ranges)}, {"rule", jsonbook::to_json_value(format.rule)}});
  }
  return JsonValue{{"rules", std::move(rows)}};
}

// An index counts only as a non-negative whole number (larger ones capped); another number
// points at no rule.
EngineResult<std::optional<std::uint32_t>> rule_index(const AnyParam& given, std::string_view key) {
  if (!given.value || given.value->is_null()) return std::nullopt;
  if (!given.value->is_number()) {
    return std::unexpected(EngineError::invalid_params_here("`" + std::string(key) + "`: invalid type: " +
                                                            json_found_text(*given.value) + ", expected an index"));
  }
  if (!given.value->is_number_unsigned()) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(given.value->get<std::uint64_t>(), 0xFFFFFFFFu));
}

EngineResult<JsonValue> run_manage_rules(Engine& engine, const JsonValue& params) {
  TB_TRY(const ManageRulesParams p, read_params<ManageRulesParams>(params));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, std::nullopt));
  if (!p.remove.value && !p.move_up.value && !p.move_down.value) {
    TB_TRY(const Document* doc, engine.active_document());
    if (sheet >= doc->workbook->sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    return rules_listing(*doc->workbook->sheets[sheet]);
  }
  TB_TRY(const std::optional<std::uint32_t> remove, rule_index(p.remove, "delete"));
  TB_TRY(const std::optional<std::uint32_t> up, rule_index(p.move_up, "moveUp"));
  TB_TRY(const std::optional<std::uint32_t> down, rule_index(p.move_down, "moveDown"));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(std::vector<model::CondFormat> * rules, rules_of(txn, sheet));
    const auto count = [&] { return std::uint64_t{rules->size()}; };
    if (remove && *remove < count()) rules->erase(rules->begin() + *remove);
    if (up && *up >= 1 && *up < count()) std::swap((*rules)[*up], (*rules)[*up - 1]);
    if (down && std::uint64_t{*down} + 1 < count()) std::swap((*rules)[*down], (*rules)[*down + 1]);
    for (std::size_t at = 0; at < rules->size(); ++at) (*rules)[at].priority = static_cast<std::uint32_t>(at + 1);
    return JsonValue(nullptr);
  });
}

}  // namespace

std::vector<CommandSpec> cond_format_rows() {
  const std::vector<std::string_view> menu = {"Home", "Styles", "Conditional Formatting"};
  return {
      {.id = "home.conditionalFormat", .label = "Conditional Formatting", .menu = {"Home", "Styles"},
       .params = "{range?, rule: {type: cellIs|expression|containsText|notContainsText|beginsWith|endsWith|blanks|"
                 "noBlanks|errors|noErrors|duplicate|unique|top10|aboveAverage|timePeriod|colorScale|dataBar|iconSet, "
                 "operator?, value?, value2?, formula?, text?, rank?, bottom?, percent?, below?, period?, "
                 "colors?: [..], min?, max?, color?, gradient?, set?, reverse?, style?: {font..fill..}|preset: "
                 "lightRedFill|redText|yellowFill|greenFill|redBorder|lightRedFillDarkRedText…}} → {rules}",
       .enabled = enabled_when_workbook_open, .run = run_conditional_format,
       .params_spec = &CondFormatParams::record_spec},
      {.id = "home.clearRules", .label = "Clear Rules", .menu = menu, .params = "{range?|sheet: true}",
       .enabled = enabled_when_workbook_open, .run = run_clear_rules, .params_spec = &ClearRulesParams::record_spec},
      {.id = "home.manageRules", .label = "Manage Rules…", .menu = menu,
       .params = "{delete?: index, moveUp?: index, moveDown?: index, sheet?} (none: the list of rules)",
       .enabled = enabled_when_workbook_open, .run = run_manage_rules, .params_spec = &ManageRulesParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
