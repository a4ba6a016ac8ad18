// The key table of every record of the JSON workbook form: the record's name in messages
// and its JSON keys in order, which is at once the set of keys the object form recognises,
// the element order of the array form and the writer's key order. Each record's table is
// made from its `RecordTable` (record.hpp), where every key sits beside its member; the
// names here are handles on those tables.
//
//   kSheetKeys.match("name");      // 0
//   kSheetKeys.match("Name");      // kSheetKeys.size(): ignored
//   kBandKeys.length_text();       // "struct Band with 1 element"
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tabulon::jsonbook {

struct KeyTable {
  /// "Sheet"; for the payload of a struct variant "variant FilterCriterion::Values".
  std::string_view name;
  std::span<const std::string_view> keys;

  [[nodiscard]] constexpr std::size_t size() const noexcept { return keys.size(); }
  /// The key's position, or size() (the ignored position) for any other text. Exact and
  /// case-sensitive; branches on length before comparing bytes, allocates nothing.
  [[nodiscard]] constexpr std::size_t match(std::string_view key) const noexcept {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].size() == key.size() && keys[i] == key) return i;
    }
    return keys.size();
  }
  /// "struct Sheet".
  [[nodiscard]] std::string struct_text() const;
  /// "struct Sheet with 35 elements", "struct Band with 1 element".
  [[nodiscard]] std::string length_text() const;
};

// Cells and the cell store.
extern const KeyTable &kCellKeys, &kFormulaKeys, &kCellStoreKeys, &kBandKeys, &kCellPictureKeys;
// Cell references and values.
extern const KeyTable &kCellRefKeys, &kRangeRefKeys, &kArrayKeys;
extern const KeyTable kValueKeys;
// The sheet and its line, print and protection records.
extern const KeyTable &kSheetKeys, &kLineInfoKeys, &kPrintSettingsKeys, &kSheetProtectionKeys, &kEditRangeKeys;
// Tables and filters.
extern const KeyTable &kTableKeys, &kTableColumnKeys, &kXmlColumnPrKeys, &kAutoFilterKeys;
// Rules.
extern const KeyTable &kCondFormatKeys, &kValidationKeys;
// Comments and links.
extern const KeyTable &kCommentKeys, &kHyperlinkKeys;
// Objects on the sheet.
extern const KeyTable &kAnchorKeys, &kImageKeys, &kShapeKeys, &kShapeFormatKeys, &kChartKeys, &kSeriesKeys,
    &kTrendlineKeys, &kChartTextSizesKeys, &kChartTextLookKeys, &kPointExplosionKeys, &kSparklineKeys, &kSlicerKeys;
// Pivot tables.
extern const KeyTable &kPivotTableKeys, &kPivotFieldKeys, &kPivotValueKeys, &kPivotFilterKeys, &kPivotCalcFieldKeys;
// Styles and theme.
extern const KeyTable &kStyleKeys, &kFontKeys, &kFillKeys, &kBorderLineKeys, &kBordersKeys, &kAlignmentKeys,
    &kProtectionKeys, &kStyleTableKeys, &kThemeKeys;
// Workbook parts.
extern const KeyTable &kCalcSettingsKeys, &kDefinedNameKeys, &kDocPropsKeys, &kWorkbookKeys, &kScenarioKeys;
// Payloads of struct variants.
extern const KeyTable &kFilterValuesKeys, &kFilterCustomKeys, &kFilterTop10Keys, &kFilterIconKeys,
    &kPasswordIteratedKeys;

/// Every record's table, for checks over all of them.
[[nodiscard]] std::span<const KeyTable* const> all_record_key_tables() noexcept;

}  // namespace tabulon::jsonbook
