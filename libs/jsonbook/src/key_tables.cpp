#include "tabulon/jsonbook/key_tables.hpp"

namespace tabulon::jsonbook {

std::string KeyTable::struct_text() const { return "struct " + std::string(name); }

std::string KeyTable::length_text() const {
  return struct_text() + " with " + std::to_string(keys.size()) + (keys.size() == 1 ? " element" : " elements");
}

namespace {
constexpr std::string_view kValue[] = {"t", "v"};
}  // namespace

// The cell value is adjacently tagged, read and written by hand; every other record's keys
// are made by its own table, beside the members they fill.
const KeyTable kValueKeys{"Value", kValue};

std::span<const KeyTable* const> all_record_key_tables() noexcept {
  static const KeyTable* const kAll[] = {
      &kCellKeys, &kFormulaKeys, &kCellStoreKeys, &kBandKeys, &kCellPictureKeys, &kCellRefKeys,
      &kRangeRefKeys, &kArrayKeys, &kValueKeys, &kSheetKeys, &kLineInfoKeys, &kPrintSettingsKeys,
      &kSheetProtectionKeys, &kEditRangeKeys, &kTableKeys, &kTableColumnKeys, &kXmlColumnPrKeys,
      &kAutoFilterKeys, &kCondFormatKeys, &kValidationKeys, &kCommentKeys, &kHyperlinkKeys, &kAnchorKeys,
      &kImageKeys, &kShapeKeys, &kShapeFormatKeys, &kChartKeys, &kSeriesKeys, &kTrendlineKeys,
      &kChartTextSizesKeys, &kChartTextLookKeys, &kPointExplosionKeys,
      &kSparklineKeys, &kSlicerKeys, &kPivotTableKeys, &kPivotFieldKeys, &kPivotValueKeys,
      &kPivotFilterKeys, &kPivotCalcFieldKeys, &kStyleKeys, &kFontKeys, &kFillKeys, &kBorderLineKeys,
      &kBordersKeys, &kAlignmentKeys, &kProtectionKeys, &kStyleTableKeys, &kThemeKeys,
      &kCalcSettingsKeys, &kDefinedNameKeys, &kDocPropsKeys, &kWorkbookKeys, &kScenarioKeys,
      &kFilterValuesKeys, &kFilterCustomKeys, &kFilterTop10Keys, &kFilterIconKeys, &kPasswordIteratedKeys};
  return kAll;
}

}  // namespace tabulon::jsonbook
