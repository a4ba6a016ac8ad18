// Enumerations whose variants carry data: colours, conditional-format thresholds, trend line
// kinds, password hashes and AutoFilter criteria, with the colour-scale stop and the column
// criterion pairs built from them.
//
//   read_json<model::Color>(R"({"Theme": [4, -250]})");        // theme colour 4, tint -0.25
//   read_json<model::Color>(R"("Theme")").error().message;
//   // "invalid type: unit variant, expected tuple variant"
#pragma once

#include "tabulon/jsonbook/record.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/model/cond_format.hpp"
#include "tabulon/model/password_hash.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::jsonbook {

/// `Auto`, {"Rgb": u32}, {"Theme": [u8 index, i16 tint]}.
template <>
struct Codec<model::Color> {
  static ReadStatus read(Reader& reader, model::Color& out);
  static void write(JsonWriter& writer, const model::Color& value);
  /// "Auto", "Rgb" holding the number, "Theme" holding the index and the tint.
  static void show(ValueVisitor& visitor, const model::Color& value);
};
/// `Min`, `Max`, {"Number"|"Percent"|"Percentile": f64}, {"Formula": text}.
template <>
struct Codec<model::CfValue> {
  static ReadStatus read(Reader& reader, model::CfValue& out);
  static void write(JsonWriter& writer, const model::CfValue& value);
  /// "Min", "Max", or the variant holding its number or formula text.
  static void show(ValueVisitor& visitor, const model::CfValue& value);
};
/// `Linear`, `Exponential`, `Logarithmic`, {"Polynomial": u8}, `Power`, {"MovingAverage": u32}.
template <>
struct Codec<model::TrendlineKind> {
  static ReadStatus read(Reader& reader, model::TrendlineKind& out);
  static void write(JsonWriter& writer, const model::TrendlineKind& value);
};
/// {"Legacy": u16}, {"Iterated": {algorithm, hash, salt, spin_count}}.
template <>
struct Codec<model::PasswordHash> {
  static ReadStatus read(Reader& reader, model::PasswordHash& out);
  static void write(JsonWriter& writer, const model::PasswordHash& value);
};
/// The AutoFilter criteria: Values, Custom, Top10, AboveAverage, FillColor, FontColor, Icon.
template <>
struct Codec<model::FilterCriterion> {
  static ReadStatus read(Reader& reader, model::FilterCriterion& out);
  static void write(JsonWriter& writer, const model::FilterCriterion& value);
};

// The payloads of struct variants are records of their own.
template <>
struct RecordOf<model::PasswordHash::Iterated> {
  static const RecordSpec spec;
};
template <>
struct RecordOf<model::FilterCriterion::Values> {
  static const RecordSpec spec;
};
template <>
struct RecordOf<model::FilterCriterion::Custom> {
  static const RecordSpec spec;
};
template <>
struct RecordOf<model::FilterCriterion::Top10> {
  static const RecordSpec spec;
};
template <>
struct RecordOf<model::FilterCriterion::Icon> {
  static const RecordSpec spec;
};

/// Writes a variant with data: a one-key object naming the variant, whose value `payload`
/// writes.
template <class F>
void write_variant(JsonWriter& writer, std::string_view name, F&& payload) {
  writer.begin_object();
  writer.key(name);
  payload();
  writer.end_object();
}

/// The names of the enumerations with data, for messages and writers.
extern const EnumSpec kColorSpec, kCfValueSpec, kTrendlineKindSpec, kPasswordHashSpec, kFilterCriterionSpec;

}  // namespace tabulon::jsonbook
