#include "tabulon/jsonbook/data_enums.hpp"

#include <algorithm>

#include "variant_payload.hpp"

namespace tabulon::jsonbook {
namespace {

using N = std::string_view;
using VK = VariantKind;

constexpr N kColorNames[] = {"Auto", "Rgb", "Theme"};
constexpr VK kColorKinds[] = {VK::Unit, VK::Newtype, VK::Tuple};
constexpr N kCfValueNames[] = {"Min", "Max", "Number", "Percent", "Percentile", "Formula"};
constexpr VK kCfValueKinds[] = {VK::Unit, VK::Unit, VK::Newtype, VK::Newtype, VK::Newtype, VK::Newtype};
constexpr N kTrendlineNames[] = {"Linear", "Exponential", "Logarithmic", "Polynomial", "Power", "MovingAverage"};
constexpr VK kTrendlineKinds[] = {VK::Unit, VK::Unit, VK::Unit, VK::Newtype, VK::Unit, VK::Newtype};
constexpr N kPasswordNames[] = {"Legacy", "Iterated"};
constexpr VK kPasswordKinds[] = {VK::Newtype, VK::Struct};

// The theme colour's [index, tint]. Parsed values have messages of their own for an empty
// array and one that is not an array.
ReadStatus read_theme_payload(Reader& reader, std::uint8_t& index, std::int16_t& tint) {
  static constexpr std::string_view kExpect = "tuple variant Color::Theme";
  static constexpr std::string_view kLength = "tuple variant Color::Theme with 2 elements";
  if (reader.is_parsed()) {
    const int c = reader.peek_ws();
    if (c != '[') return std::unexpected(reader.invalid_type("tuple variant"));
    const std::size_t start = reader.offset();
    reader.take();
    const bool empty = reader.peek_ws() == ']';
    reader.rewind(start);
    if (empty) return std::unexpected(reader.error("invalid type: null, expected tuple variant Color::Theme"));
  }
  if (auto ok = open_array(reader, kExpect); !ok) return ok;
  bool first = true;
  if (auto ok = next_fixed_element(reader, first, 0, kLength); !ok) return ok;
  if (auto ok = payload(reader, index); !ok) return ok;
  if (auto ok = next_fixed_element(reader, first, 1, kLength); !ok) return ok;
  if (auto ok = payload(reader, tint); !ok) return ok;
  return close_fixed(reader, 2);
}

}  // namespace

const EnumSpec kColorSpec{kColorNames, kColorKinds};
const EnumSpec kCfValueSpec{kCfValueNames, kCfValueKinds};
const EnumSpec kTrendlineKindSpec{kTrendlineNames, kTrendlineKinds};
const EnumSpec kPasswordHashSpec{kPasswordNames, kPasswordKinds};

ReadStatus Codec<model::Color>::read(Reader& reader, model::Color& out) {
  auto head = read_variant_head(reader, kColorSpec);
  if (!head) return std::unexpected(std::move(head).error());
  switch (head->index) {
    case 0: out = model::Color::automatic(); break;
    case 1: {
      std::uint32_t rgb = 0;
      if (auto ok = payload(reader, rgb); !ok) return ok;
      out = model::Color::rgb(rgb);
      break;
    }
    default: {
      std::uint8_t index = 0;
      std::int16_t tint = 0;
      if (auto ok = read_theme_payload(reader, index, tint); !ok) return ok;
      out = model::Color::theme(index, tint);
      break;
    }
  }
  return finish_variant(reader, *head);
}

ReadStatus Codec<model::CfValue>::read(Reader& reader, model::CfValue& out) {
  auto head = read_variant_head(reader, kCfValueSpec);
  if (!head) return std::unexpected(std::move(head).error());
  ReadStatus ok;
  switch (head->index) {
    case 0: out.kind = model::CfValue::Min{}; break;
    case 1: out.kind = model::CfValue::Max{}; break;
    case 2: ok = payload(reader, hold<model::CfValue::Number>(out.kind).value); break;
    case 3: ok = payload(reader, hold<model::CfValue::Percent>(out.kind).value); break;
    case 4: ok = payload(reader, hold<model::CfValue::Percentile>(out.kind).value); break;
    default: ok = payload(reader, hold<model::CfValue::Formula>(out.kind).text); break;
  }
  if (!ok) return ok;
  return finish_variant(reader, *head);
}

ReadStatus Codec<model::TrendlineKind>::read(Reader& reader, model::TrendlineKind& out) {
  using K = model::TrendlineKind;
  auto head = read_variant_head(reader, kTrendlineKindSpec);
  if (!head) return std::unexpected(std::move(head).error());
  ReadStatus ok;
  switch (head->index) {
    case 0: out.kind = K::Linear{}; break;
    case 1: out.kind = K::Exponential{}; break;
    case 2: out.kind = K::Logarithmic{}; break;
    case 3: ok = payload(reader, hold<K::Polynomial>(out.kind).order); break;
    case 4: out.kind = K::Power{}; break;
    default: ok = payload(reader, hold<K::MovingAverage>(out.kind).period); break;
  }
  if (!ok) return ok;
  return finish_variant(reader, *head);
}

ReadStatus Codec<model::PasswordHash>::read(Reader& reader, model::PasswordHash& out) {
  auto head = read_variant_head(reader, kPasswordHashSpec);
  if (!head) return std::unexpected(std::move(head).error());
  ReadStatus ok;
  if (head->index == 0) {
    ok = payload(reader, hold<model::PasswordHash::Legacy>(out.kind).verifier);
  } else {
    auto& iterated = hold<model::PasswordHash::Iterated>(out.kind);
    ok = payload(reader, iterated);
    // A file may ask for billions of rounds; checking a password would then hang the
    // program, so the count is kept within what the model computes.
    iterated.spin_count = std::min(iterated.spin_count, model::kMaxSpinCount);
  }
  if (!ok) return ok;
  return finish_variant(reader, *head);
}

void Codec<model::Color>::write(JsonWriter& writer, const model::Color& value) {
  switch (value.kind()) {
    case model::Color::Kind::Auto: writer.string("Auto"); return;
    case model::Color::Kind::Rgb:
      write_variant(writer, "Rgb", [&] { writer.u64(value.rgb_value()); });
      return;
    case model::Color::Kind::Theme:
      write_variant(writer, "Theme", [&] {
        writer.begin_array();
        writer.element();
        writer.u64(value.theme_index());
        writer.element();
        writer.i64(value.tint());
        writer.end_array();
      });
      return;
  }
}

void Codec<model::CfValue>::write(JsonWriter& writer, const model::CfValue& value) {
  using V = model::CfValue;
  const std::string_view name = kCfValueNames[value.kind.index()];
  std::visit(
      [&]<class T>(const T& v) {
        if constexpr (std::is_same_v<T, V::Min> || std::is_same_v<T, V::Max>) {
          writer.string(name);
        } else if constexpr (std::is_same_v<T, V::Formula>) {
          write_variant(writer, name, [&] { writer.string(v.text); });
        } else {
          write_variant(writer, name, [&] { writer.f64(v.value); });
        }
      },
      value.kind);
}

void Codec<model::Color>::show(ValueVisitor& visitor, const model::Color& value) {
  const std::string_view name = kColorNames[static_cast<std::size_t>(value.kind())];
  switch (value.kind()) {
    case model::Color::Kind::Auto: visitor.unit(name); return;
    case model::Color::Kind::Rgb:
      visitor.begin_tuple(name);
      visitor.unsigned_integer(value.rgb_value());
      visitor.end_tuple();
      return;
    case model::Color::Kind::Theme:
      visitor.begin_tuple(name);
      visitor.unsigned_integer(value.theme_index());
      visitor.integer(value.tint());
      visitor.end_tuple();
      return;
  }
}

void Codec<model::CfValue>::show(ValueVisitor& visitor, const model::CfValue& value) {
  using V = model::CfValue;
  const std::string_view name = kCfValueNames[value.kind.index()];
  std::visit(
      [&]<class T>(const T& v) {
        if constexpr (std::is_same_v<T, V::Min> || std::is_same_v<T, V::Max>) {
          visitor.unit(name);
          return;
        } else {
          visitor.begin_tuple(name);
          if constexpr (std::is_same_v<T, V::Formula>) {
            visitor.text(v.text);
          } else {
            visitor.real(v.value);
          }
          visitor.end_tuple();
        }
      },
      value.kind);
}

void Codec<model::TrendlineKind>::write(JsonWriter& writer, const model::TrendlineKind& value) {
  using K = model::TrendlineKind;
  const std::string_view name = kTrendlineNames[value.kind.index()];
  if (const auto* p = std::get_if<K::Polynomial>(&value.kind)) {
    write_variant(writer, name, [&] { writer.u64(p->order); });
  } else if (const auto* m = std::get_if<K::MovingAverage>(&value.kind)) {
    write_variant(writer, name, [&] { writer.u64(m->period); });
  } else {
    writer.string(name);
  }
}

void Codec<model::PasswordHash>::write(JsonWriter& writer, const model::PasswordHash& value) {
  if (const auto* legacy = std::get_if<model::PasswordHash::Legacy>(&value.kind)) {
    write_variant(writer, "Legacy", [&] { writer.u64(legacy->verifier); });
  } else {
    write_variant(writer, "Iterated",
                  [&] { Codec<model::PasswordHash::Iterated>::write(writer, std::get<1>(value.kind)); });
  }
}

namespace {
using Iterated = model::PasswordHash::Iterated;
constexpr RecordTable kIteratedRecord("variant PasswordHash::Iterated", {
    field<&Iterated::algorithm>("algorithm"),
    field<&Iterated::hash>("hash"),
    field<&Iterated::salt>("salt"),
    field<&Iterated::spin_count>("spin_count")});
}  // namespace
const RecordSpec RecordOf<Iterated>::spec = kIteratedRecord.spec();
const KeyTable& kPasswordIteratedKeys = kIteratedRecord.keys();

}  // namespace tabulon::jsonbook
