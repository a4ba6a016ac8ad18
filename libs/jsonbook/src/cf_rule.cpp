// Conditional-format rules: eighteen kinds, each a one-key object whose value is the kind's
// payload, itself a record ("struct variant CfRule::CellIs") read by the record engine.
#include "tabulon/jsonbook/data_enums.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "variant_payload.hpp"

namespace tabulon::jsonbook {
namespace {

using Rule = model::CfRule;
using K = std::string_view;
constexpr FieldRule O = FieldRule::Optional;

constexpr K kRuleNames[] = {"CellIs",  "Expression", "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
                            "Blanks",  "NoBlanks",   "Errors",       "NoErrors",        "Duplicate",  "Unique",
                            "Top10",   "AboveAverage", "TimePeriod", "ColorScale",      "DataBar",    "IconSet"};
constexpr VariantKind kRuleKinds[] = {
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct,
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct,
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct, VariantKind::Struct,
    VariantKind::Struct, VariantKind::Struct, VariantKind::Struct};
const EnumSpec kRuleSpec{kRuleNames, kRuleKinds};

constexpr K kCellIsKeys[] = {"op", "a", "b", "style"};
constexpr K kTextKeys[] = {"text", "style"};
constexpr K kFormulaKeys[] = {"formula", "style"};
constexpr K kPeriodKeys[] = {"period", "style"};
constexpr K kStyleKeys[] = {"style"};
constexpr K kTop10Keys[] = {"bottom", "percent", "rank", "style"};
constexpr K kAboveKeys[] = {"below", "equal", "std_dev", "style"};
constexpr K kScaleKeys[] = {"stops"};
constexpr K kBarKeys[] = {"min", "max", "color", "gradient", "show_value"};
constexpr K kIconKeys[] = {"set", "thresholds", "reverse", "show_value"};

// The payload's name in messages is the variant's: one key table per variant.
const KeyTable kPayloadKeys[] = {
    {"variant CfRule::CellIs", kCellIsKeys},        {"variant CfRule::Expression", kFormulaKeys},
    {"variant CfRule::ContainsText", kTextKeys},    {"variant CfRule::NotContainsText", kTextKeys},
    {"variant CfRule::BeginsWith", kTextKeys},      {"variant CfRule::EndsWith", kTextKeys},
    {"variant CfRule::Blanks", kStyleKeys},         {"variant CfRule::NoBlanks", kStyleKeys},
    {"variant CfRule::Errors", kStyleKeys},         {"variant CfRule::NoErrors", kStyleKeys},
    {"variant CfRule::Duplicate", kStyleKeys},      {"variant CfRule::Unique", kStyleKeys},
    {"variant CfRule::Top10", kTop10Keys},          {"variant CfRule::AboveAverage", kAboveKeys},
    {"variant CfRule::TimePeriod", kPeriodKeys},    {"variant CfRule::ColorScale", kScaleKeys},
    {"variant CfRule::DataBar", kBarKeys},          {"variant CfRule::IconSet", kIconKeys}};

template <int Tag>
constexpr FieldSpec kTextFields[] = {field<&Rule::TextRule<Tag>::text>(), field<&Rule::TextRule<Tag>::style>()};
template <int Tag>
constexpr FieldSpec kStyleFields[] = {field<&Rule::StyleRule<Tag>::style>()};
constexpr FieldSpec kCellIsFields[] = {field<&Rule::CellIs::op>(), field<&Rule::CellIs::a>(), field<&Rule::CellIs::b>(O),
                                       field<&Rule::CellIs::style>()};
constexpr FieldSpec kExpressionFields[] = {field<&Rule::Expression::formula>(), field<&Rule::Expression::style>()};
constexpr FieldSpec kPeriodFields[] = {field<&Rule::TimePeriod::period>(), field<&Rule::TimePeriod::style>()};
constexpr FieldSpec kTop10Fields[] = {field<&Rule::Top10::bottom>(), field<&Rule::Top10::percent>(),
                                      field<&Rule::Top10::rank>(), field<&Rule::Top10::style>()};
constexpr FieldSpec kAboveFields[] = {field<&Rule::AboveAverage::below>(), field<&Rule::AboveAverage::equal>(),
                                      field<&Rule::AboveAverage::std_dev>(), field<&Rule::AboveAverage::style>()};
constexpr FieldSpec kScaleFields[] = {field<&Rule::ColorScale::stops>()};
constexpr FieldSpec kBarFields[] = {field<&Rule::DataBar::min>(), field<&Rule::DataBar::max>(),
                                    field<&Rule::DataBar::color>(), field<&Rule::DataBar::gradient>(),
                                    field<&Rule::DataBar::show_value>()};
constexpr FieldSpec kIconFields[] = {field<&Rule::IconSet::set>(), field<&Rule::IconSet::thresholds>(),
                                     field<&Rule::IconSet::reverse>(), field<&Rule::IconSet::show_value>()};

// Reads the payload of variant `index` into a fresh alternative T.
template <class T>
ReadStatus read_payload(Reader& reader, Rule& out, std::size_t index, std::span<const FieldSpec> fields) {
  const RecordSpec spec{&kPayloadKeys[index], fields};
  return read_record(reader, spec, &hold<T>(out.kind));
}

}  // namespace

ReadStatus Codec<Rule>::read(Reader& reader, Rule& out) {
  auto head = read_variant_head(reader, kRuleSpec);
  if (!head) return std::unexpected(std::move(head).error());
  const std::size_t i = head->index;
  ReadStatus ok;
  switch (i) {
    case 0: ok = read_payload<Rule::CellIs>(reader, out, i, kCellIsFields); break;
    case 1: ok = read_payload<Rule::Expression>(reader, out, i, kExpressionFields); break;
    case 2: ok = read_payload<Rule::ContainsText>(reader, out, i, kTextFields<0>); break;
    case 3: ok = read_payload<Rule::NotContainsText>(reader, out, i, kTextFields<1>); break;
    case 4: ok = read_payload<Rule::BeginsWith>(reader, out, i, kTextFields<2>); break;
    case 5: ok = read_payload<Rule::EndsWith>(reader, out, i, kTextFields<3>); break;
    case 6: ok = read_payload<Rule::Blanks>(reader, out, i, kStyleFields<0>); break;
    case 7: ok = read_payload<Rule::NoBlanks>(reader, out, i, kStyleFields<1>); break;
    case 8: ok = read_payload<Rule::Errors>(reader, out, i, kStyleFields<2>); break;
    case 9: ok = read_payload<Rule::NoErrors>(reader, out, i, kStyleFields<3>); break;
    case 10: ok = read_payload<Rule::Duplicate>(reader, out, i, kStyleFields<4>); break;
    case 11: ok = read_payload<Rule::Unique>(reader, out, i, kStyleFields<5>); break;
    case 12: ok = read_payload<Rule::Top10>(reader, out, i, kTop10Fields); break;
    case 13: ok = read_payload<Rule::AboveAverage>(reader, out, i, kAboveFields); break;
    case 14: ok = read_payload<Rule::TimePeriod>(reader, out, i, kPeriodFields); break;
    case 15: ok = read_payload<Rule::ColorScale>(reader, out, i, kScaleFields); break;
    case 16: ok = read_payload<Rule::DataBar>(reader, out, i, kBarFields); break;
    default: ok = read_payload<Rule::IconSet>(reader, out, i, kIconFields); break;
  }
  if (!ok) return ok;
  return finish_variant(reader, *head);
}

namespace {

template <int Tag>
std::span<const FieldSpec> fields_of(const Rule::TextRule<Tag>*) { return kTextFields<Tag>; }
template <int Tag>
std::span<const FieldSpec> fields_of(const Rule::StyleRule<Tag>*) { return kStyleFields<Tag>; }

// The payload fields of each kind, the ones reading uses.
template <class T>
std::span<const FieldSpec> payload_fields() {
  if constexpr (std::is_same_v<T, Rule::CellIs>) return kCellIsFields;
  else if constexpr (std::is_same_v<T, Rule::Expression>) return kExpressionFields;
  else if constexpr (std::is_same_v<T, Rule::TimePeriod>) return kPeriodFields;
  else if constexpr (std::is_same_v<T, Rule::Top10>) return kTop10Fields;
  else if constexpr (std::is_same_v<T, Rule::AboveAverage>) return kAboveFields;
  else if constexpr (std::is_same_v<T, Rule::ColorScale>) return kScaleFields;
  else if constexpr (std::is_same_v<T, Rule::DataBar>) return kBarFields;
  else if constexpr (std::is_same_v<T, Rule::IconSet>) return kIconFields;
  else return fields_of(static_cast<const T*>(nullptr));
}

}  // namespace

void Codec<Rule>::write(JsonWriter& writer, const Rule& value) {
  const std::size_t i = value.kind.index();
  write_variant(writer, kRuleNames[i], [&] {
    std::visit(
        [&]<class T>(const T& payload) {
          const RecordSpec spec{&kPayloadKeys[i], payload_fields<T>()};
          write_record(writer, spec, &payload);
        },
        value.kind);
  });
}

}  // namespace tabulon::jsonbook
