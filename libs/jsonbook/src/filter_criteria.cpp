// AutoFilter criteria: every variant carries data, so a bare name never reads.
#include "tabulon/jsonbook/data_enums.hpp"

#include "variant_payload.hpp"

namespace tabulon::jsonbook {
namespace {

using FC = model::FilterCriterion;
using VK = VariantKind;

constexpr std::string_view kCriterionNames[] = {"Values", "Custom", "Top10", "AboveAverage", "FillColor", "FontColor", "Icon"};
constexpr VK kKinds[] = {VK::Struct, VK::Struct, VK::Struct, VK::Newtype, VK::Newtype, VK::Newtype, VK::Struct};

constexpr RecordTable kValuesRecord("variant FilterCriterion::Values", {
    field<&FC::Values::values>("values"),
    field<&FC::Values::blanks>("blanks")});
constexpr RecordTable kCustomRecord("variant FilterCriterion::Custom", {
    field<&FC::Custom::a>("a"),
    field<&FC::Custom::b>("b", FieldRule::Optional),
    field<&FC::Custom::and_>("and")});
constexpr RecordTable kFilterTop10Record("variant FilterCriterion::Top10", {
    field<&FC::Top10::bottom>("bottom"),
    field<&FC::Top10::percent>("percent"),
    field<&FC::Top10::count>("count")});
constexpr RecordTable kFilterIconRecord("variant FilterCriterion::Icon", {
    field<&FC::Icon::set>("set"),
    field<&FC::Icon::id>("id", FieldRule::Optional)});

}  // namespace

const EnumSpec kFilterCriterionSpec{kCriterionNames, kKinds};
const RecordSpec RecordOf<FC::Values>::spec = kValuesRecord.spec();
const KeyTable& kFilterValuesKeys = kValuesRecord.keys();
const RecordSpec RecordOf<FC::Custom>::spec = kCustomRecord.spec();
const KeyTable& kFilterCustomKeys = kCustomRecord.keys();
const RecordSpec RecordOf<FC::Top10>::spec = kFilterTop10Record.spec();
const KeyTable& kFilterTop10Keys = kFilterTop10Record.keys();
const RecordSpec RecordOf<FC::Icon>::spec = kFilterIconRecord.spec();
const KeyTable& kFilterIconKeys = kFilterIconRecord.keys();

ReadStatus Codec<FC>::read(Reader& reader, FC& out) {
  auto head = read_variant_head(reader, kFilterCriterionSpec);
  if (!head) return std::unexpected(std::move(head).error());
  ReadStatus ok;
  switch (head->index) {
    case 0: ok = payload(reader, hold<FC::Values>(out.kind)); break;
    case 1: ok = payload(reader, hold<FC::Custom>(out.kind)); break;
    case 2: ok = payload(reader, hold<FC::Top10>(out.kind)); break;
    case 3: ok = payload(reader, hold<FC::AboveAverage>(out.kind).above); break;
    case 4: ok = payload(reader, hold<FC::FillColor>(out.kind).color); break;
    case 5: ok = payload(reader, hold<FC::FontColor>(out.kind).color); break;
    default: ok = payload(reader, hold<FC::Icon>(out.kind)); break;
  }
  if (!ok) return ok;
  return finish_variant(reader, *head);
}

void Codec<FC>::write(JsonWriter& writer, const FC& value) {
  write_variant(writer, kCriterionNames[value.kind.index()], [&] {
    std::visit(
        [&]<class T>(const T& v) {
          if constexpr (std::is_same_v<T, FC::AboveAverage>) {
            writer.boolean(v.above);
          } else if constexpr (std::is_same_v<T, FC::FillColor> || std::is_same_v<T, FC::FontColor>) {
            Codec<model::Color>::write(writer, v.color);
          } else {
            Codec<T>::write(writer, v);
          }
        },
        value.kind);
  });
}

}  // namespace tabulon::jsonbook
