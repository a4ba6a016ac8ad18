// Conditional-format rules: eighteen kinds, each a one-key object whose value is the kind's
// payload, itself a record ("struct variant CfRule::CellIs") read by the record engine.
#include "field_rules.hpp"
#include "tabulon/jsonbook/data_enums.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "variant_payload.hpp"

namespace tabulon::jsonbook {
namespace {

using Rule = model::CfRule;
using K = std::string_view;
using field_rules::O;

constexpr K kRuleNames[] = {"CellIs",  "Expression", "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
                            "Blanks",  "NoBlanks",   "Errors",       "NoErrors",        "Duplicate",  "Unique",
                            "Top10",   "AboveAverage", "TimePeriod", "ColorScale",      "DataBar",    "IconSet"};
constexpr VariantKind kRuleKinds[] = {
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct,
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct,
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct,
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct};
const EnumSpec kRuleSpec{kRuleNames, kRuleKinds};

// The payload's name in messages is the variant's: one table per variant.
constexpr RecordTable kCellIsRecord("variant CfRule::CellIs", {
    field<&Rule::CellIs::op>("op"),
    field<&Rule::CellIs::a>("a"),
    field<&Rule::CellIs::b>("b", O),
    field<&Rule::CellIs::style>("style")});
constexpr RecordTable kExpressionRecord("variant CfRule::Expression", {
    field<&Rule::Expression::formula>("formula"),
    field<&Rule::Expression::style>("style")});
constexpr K kTextVariants[] = {"variant CfRule::ContainsText", "variant CfRule::NotContainsText",
                               "variant CfRule::BeginsWith", "variant CfRule::EndsWith"};
template <int Tag>
constexpr RecordTable<2> kTextRecord(kTextVariants[Tag], {
    field<&Rule::TextRule<Tag>::text>("text"),
    field<&Rule::TextRule<Tag>::style>("style")});
constexpr K kStyleVariants[] = {"variant CfRule::Blanks", "variant CfRule::NoBlanks", "variant CfRule::Errors",
                                "variant CfRule::NoErrors", "variant CfRule::Duplicate", "variant CfRule::Unique"};
template <int Tag>
constexpr RecordTable<1> kCfStyleRecord(kStyleVariants[Tag], {
    field<&Rule::StyleRule<Tag>::style>("style")});
constexpr RecordTable kTop10Record("variant CfRule::Top10", {
    field<&Rule::Top10::bottom>("bottom"),
    field<&Rule::Top10::percent>("percent"),
    field<&Rule::Top10::rank>("rank"),
    field<&Rule::Top10::style>("style")});
constexpr RecordTable kAboveRecord("variant CfRule::AboveAverage", {
    field<&Rule::AboveAverage::below>("below"),
    field<&Rule::AboveAverage::equal>("equal"),
    field<&Rule::AboveAverage::std_dev>("std_dev"),
    field<&Rule::AboveAverage::style>("style")});
constexpr RecordTable kPeriodRecord("variant CfRule::TimePeriod", {
    field<&Rule::TimePeriod::period>("period"),
    field<&Rule::TimePeriod::style>("style")});
constexpr RecordTable kScaleRecord("variant CfRule::ColorScale", {
    field<&Rule::ColorScale::stops>("stops")});
constexpr RecordTable kBarRecord("variant CfRule::DataBar", {
    field<&Rule::DataBar::min>("min"),
    field<&Rule::DataBar::max>("max"),
    field<&Rule::DataBar::color>("color"),
    field<&Rule::DataBar::gradient>("gradient"),
    field<&Rule::DataBar::show_value>("show_value")});
constexpr RecordTable kIconRecord("variant CfRule::IconSet", {
    field<&Rule::IconSet::set>("set"),
    field<&Rule::IconSet::thresholds>("thresholds"),
    field<&Rule::IconSet::reverse>("reverse"),
    field<&Rule::IconSet::show_value>("show_value")});

template <int Tag>
const RecordSpec& spec_of(const Rule::TextRule<Tag>*) { return kTextRecord<Tag>.spec(); }
template <int Tag>
const RecordSpec& spec_of(const Rule::StyleRule<Tag>*) { return kCfStyleRecord<Tag>.spec(); }

// The description of each kind's payload.
template <class T>
const RecordSpec& payload_spec() {
  if constexpr (std::is_same_v<T, Rule::CellIs>) return kCellIsRecord.spec();
  else if constexpr (std::is_same_v<T, Rule::Expression>) return kExpressionRecord.spec();
  else if constexpr (std::is_same_v<T, Rule::TimePeriod>) return kPeriodRecord.spec();
  else if constexpr (std::is_same_v<T, Rule::Top10>) return kTop10Record.spec();
  else if constexpr (std::is_same_v<T, Rule::AboveAverage>) return kAboveRecord.spec();
  else if constexpr (std::is_same_v<T, Rule::ColorScale>) return kScaleRecord.spec();
  else if constexpr (std::is_same_v<T, Rule::DataBar>) return kBarRecord.spec();
  else if constexpr (std::is_same_v<T, Rule::IconSet>) return kIconRecord.spec();
  else return spec_of(static_cast<const T*>(nullptr));
}

// Reads the payload of the variant into a fresh alternative T.
template <class T>
ReadStatus read_payload(Reader& reader, Rule& out) {
  return read_record(reader, payload_spec<T>(), &hold<T>(out.kind));
}

}  // namespace

ReadStatus Codec<Rule>::read(Reader& reader, Rule& out) {
  auto head = read_variant_head(reader, kRuleSpec);
  if (!head) return std::unexpected(std::move(head).error());
  ReadStatus ok;
  switch (head->index) {
    case 0: ok = read_payload<Rule::CellIs>(reader, out); break;
    case 1: ok = read_payload<Rule::Expression>(reader, out); break;
    case 2: ok = read_payload<Rule::ContainsText>(reader, out); break;
    case 3: ok = read_payload<Rule::NotContainsText>(reader, out); break;
    case 4: ok = read_payload<Rule::BeginsWith>(reader, out); break;
    case 5: ok = read_payload<Rule::EndsWith>(reader, out); break;
    case 6: ok = read_payload<Rule::Blanks>(reader, out); break;
    case 7: ok = read_payload<Rule::NoBlanks>(reader, out); break;
    case 8: ok = read_payload<Rule::Errors>(reader, out); break;
    case 9: ok = read_payload<Rule::NoErrors>(reader, out); break;
    case 10: ok = read_payload<Rule::Duplicate>(reader, out); break;
    case 11: ok = read_payload<Rule::Unique>(reader, out); break;
    case 12: ok = read_payload<Rule::Top10>(reader, out); break;
    case 13: ok = read_payload<Rule::AboveAverage>(reader, out); break;
    case 14: ok = read_payload<Rule::TimePeriod>(reader, out); break;
    case 15: ok = read_payload<Rule::ColorScale>(reader, out); break;
    case 16: ok = read_payload<Rule::DataBar>(reader, out); break;
    default: ok = read_payload<Rule::IconSet>(reader, out); break;
  }
  if (!ok) return ok;
  return finish_variant(reader, *head);
}

void Codec<Rule>::write(JsonWriter& writer, const Rule& value) {
  write_variant(writer, kRuleNames[value.kind.index()], [&] {
    std::visit([&]<class T>(const T& payload) { write_record(writer, payload_spec<T>(), &payload); }, value.kind);
  });
}

// A kind shows as a record named after it: "CellIs { op: Between, … }".
void Codec<Rule>::show(ValueVisitor& visitor, const Rule& value) {
  const std::string_view name = kRuleNames[value.kind.index()];
  std::visit([&]<class T>(const T& payload) { show_record(visitor, payload_spec<T>(), &payload, name); }, value.kind);
}

}  // namespace tabulon::jsonbook
