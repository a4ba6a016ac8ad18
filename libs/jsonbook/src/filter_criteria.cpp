// AutoFilter criteria: every variant carries data, so a bare name never reads.
#include "tabulon/jsonbook/data_enums.hpp"

#include "variant_payload.hpp"

namespace tabulon::jsonbook {
namespace {

using FC = model::FilterCriterion;
using VK = VariantKind;

constexpr std::string_view kNames[] = {"Values", "Custom", "Top10", "AboveAverage", "FillColor", "FontColor", "Icon"};
constexpr VK kKinds[] = {VK::Struct, VK::Struct, VK::Struct, VK::Newtype, VK::Newtype, VK::Newtype, VK::Struct};

constexpr FieldSpec kValuesFields[] = {field<&FC::Values::values>(), field<&FC::Values::blanks>()};
constexpr FieldSpec kCustomFields[] = {field<&FC::Custom::a>(), field<&FC::Custom::b>(FieldRule::Optional),
                                       field<&FC::Custom::and_>()};
constexpr FieldSpec kTop10Fields[] = {field<&FC::Top10::bottom>(), field<&FC::Top10::percent>(),
                                      field<&FC::Top10::count>()};
constexpr FieldSpec kIconFields[] = {field<&FC::Icon::set>(), field<&FC::Icon::id>(FieldRule::Optional)};

}  // namespace

const EnumSpec kFilterCriterionSpec{kNames, kKinds};
const RecordSpec RecordOf<FC::Values>::spec{&kFilterValuesKeys, kValuesFields};
const RecordSpec RecordOf<FC::Custom>::spec{&kFilterCustomKeys, kCustomFields};
const RecordSpec RecordOf<FC::Top10>::spec{&kFilterTop10Keys, kTop10Fields};
const RecordSpec RecordOf<FC::Icon>::spec{&kFilterIconKeys, kIconFields};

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
  write_variant(writer, kNames[value.kind.index()], [&] {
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
