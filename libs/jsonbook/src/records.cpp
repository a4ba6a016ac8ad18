// Record descriptions: one field per key of the record's key table, in the same order.
#include "tabulon/jsonbook/records.hpp"

namespace tabulon::jsonbook {
namespace {

using namespace model;

constexpr FieldSpec kCellRefFields[] = {field<&core::CellRef::row>(), field<&core::CellRef::col>()};
constexpr FieldSpec kRangeRefFields[] = {field<&core::RangeRef::start>(), field<&core::RangeRef::end>()};
constexpr FieldSpec kAutoFilterFields[] = {field<&AutoFilter::range>(), field<&AutoFilter::criteria>()};

constexpr FieldSpec kStyleFields[] = {field<&Style::font>(), field<&Style::fill>(), field<&Style::borders>(),
                                      field<&Style::align>(), field<&Style::num_fmt>(), field<&Style::protection>()};
constexpr FieldSpec kFontFields[] = {field<&Font::name>(),      field<&Font::size>(),   field<&Font::bold>(),
                                     field<&Font::italic>(),    field<&Font::underline>(), field<&Font::strike>(),
                                     field<&Font::color>(),     field<&Font::vert>()};
constexpr FieldSpec kFillFields[] = {field<&Fill::pattern>(), field<&Fill::fg>(), field<&Fill::bg>()};
constexpr FieldSpec kBorderLineFields[] = {field<&BorderLine::style>(), field<&BorderLine::color>()};
constexpr FieldSpec kBordersFields[] = {field<&Borders::left>(),   field<&Borders::right>(),
                                        field<&Borders::top>(),    field<&Borders::bottom>(),
                                        field<&Borders::diag_down>(), field<&Borders::diag_up>()};
constexpr FieldSpec kAlignmentFields[] = {field<&Alignment::h>(),      field<&Alignment::v>(),
                                          field<&Alignment::wrap>(),   field<&Alignment::shrink>(),
                                          field<&Alignment::indent>(), field<&Alignment::rotation>()};
constexpr FieldSpec kProtectionFields[] = {field<&Protection::locked>(), field<&Protection::hidden>()};

}  // namespace

const RecordSpec RecordOf<core::CellRef>::spec{&kCellRefKeys, kCellRefFields};
const RecordSpec RecordOf<core::RangeRef>::spec{&kRangeRefKeys, kRangeRefFields};
const RecordSpec RecordOf<AutoFilter>::spec{&kAutoFilterKeys, kAutoFilterFields};
const RecordSpec RecordOf<Style>::spec{&kStyleKeys, kStyleFields};
const RecordSpec RecordOf<Font>::spec{&kFontKeys, kFontFields};
const RecordSpec RecordOf<Fill>::spec{&kFillKeys, kFillFields};
const RecordSpec RecordOf<BorderLine>::spec{&kBorderLineKeys, kBorderLineFields};
const RecordSpec RecordOf<Borders>::spec{&kBordersKeys, kBordersFields};
const RecordSpec RecordOf<Alignment>::spec{&kAlignmentKeys, kAlignmentFields};
const RecordSpec RecordOf<Protection>::spec{&kProtectionKeys, kProtectionFields};

}  // namespace tabulon::jsonbook
