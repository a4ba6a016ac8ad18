// The workbook: sheets in tab order (shared, copied on write), defined names, styles,
// theme and workbook settings; plus the workbook-wide lookups and sheet-name rules.
//
//   Workbook next = current;                      // clone for an edit: sheets shared
//   Sheet& sheet = *next.sheet_mut(0);            // copies sheet 0 only
//   sheet.put_value(0, 0, core::Value::number(1));
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/model/cow_ptr.hpp"
#include "tabulon/model/password_hash.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/model/style_table.hpp"

namespace tabulon::model {

enum class CalcMode : std::uint8_t { Automatic, AutomaticExceptTables, Manual };

/// Largest iteration limit `CalcSettings::set_max_iterations` keeps.
inline constexpr std::uint32_t kMaxIterationsLimit = 32'767;

struct CalcSettings {
  CalcMode mode = CalcMode::Automatic;
  bool iterative = false;  ///< circular references are iterated
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;  ///< iteration stops below this change
  bool precision_as_displayed = false;

  /// Stores n kept within 1 .. 32,767.
  void set_max_iterations(std::uint32_t n) noexcept;
  friend bool operator==(const CalcSettings&, const CalcSettings&) = default;
};

/// A defined name; `scope` is the index of its sheet, absent for a workbook-level name.
struct DefinedName {
  std::string name;
  std::optional<std::size_t> scope;
  std::string formula;  ///< a reference, constant, formula or LAMBDA definition
  std::string comment;
  bool hidden = false;  ///< not listed to users

  /// The formula, after leading "=" and white space, begins with "lambda(" in any case.
  [[nodiscard]] bool is_lambda() const noexcept;
  friend bool operator==(const DefinedName&, const DefinedName&) = default;
};

struct DocProps {
  std::string title, subject, author, company, keywords, description;
  friend bool operator==(const DocProps&, const DocProps&) = default;
};

/// Longest sheet name, in characters.
inline constexpr std::size_t kMaxSheetNameLength = 31;

/// A whole document. Copying it is the clone an edit works on: every field is copied
/// except that the sheets and the kept package parts are shared. A stored snapshot is
/// never changed; writers reach a sheet only through `sheet_mut` / `sheet_make_mut`.
struct Workbook {
  std::vector<CowPtr<Sheet>> sheets;  ///< tab order; at least one
  std::vector<DefinedName> names;     ///< lookups take the first match
  StyleTable styles = StyleTable::with_defaults();
  Theme theme;
  core::DateSystem date_system = core::DateSystem::D1900;
  CalcSettings calc;
  std::size_t active_sheet = 0;
  DocProps props;
  bool protected_structure = false;
  std::optional<PasswordHash> structure_password;
  std::vector<std::vector<std::string>> custom_lists;  ///< custom fill lists
  std::vector<std::pair<std::string, Style>> cell_styles;  ///< named cell styles
  std::optional<std::vector<std::uint8_t>> vba_project;   ///< macro project bytes, kept as read
  std::optional<std::uint8_t> csv_delimiter;              ///< a comma when absent
  // Not part of the record form.
  std::shared_ptr<const Passthrough> passthrough;
  std::optional<std::filesystem::path> source_path;  ///< the file it was read from

  /// A new workbook: one sheet "Sheet1", default styles and theme, 1900 date system,
  /// automatic calculation (100 iterations, maximum change 0.001).
  Workbook();
  /// Every field alike; a sheet both share is not looked into.
  friend bool operator==(const Workbook&, const Workbook&) = default;

  // Sheets.
  [[nodiscard]] std::size_t sheet_count() const noexcept { return sheets.size(); }
  /// The sheet at the index, or null.
  [[nodiscard]] const Sheet* sheet(std::size_t index) const noexcept;
  /// Index of the first sheet whose name matches ignoring ASCII case.
  [[nodiscard]] std::optional<std::size_t> sheet_index(std::string_view name) const noexcept;
  /// "Sheet" and the first n = 1, 2, ... that no sheet name uses.
  [[nodiscard]] std::string unused_sheet_name() const;
  /// The sheet at the index made writable (copied when shared), or null.
  Sheet* sheet_mut(std::size_t index);

  /// Inserts a new sheet at min(position, count); sheet-scoped names and the active
  /// index follow their sheets. Returns the new sheet's index.
  [[nodiscard]] core::Result<std::size_t> insert_sheet(std::size_t position, std::string name);
  /// Renames a sheet after checking the name. References to it in formulas are not
  /// rewritten here; that belongs to the rename command.
  [[nodiscard]] core::Status rename_sheet(std::size_t index, std::string name);
  /// Moves a sheet to another tab position; names and the active index follow.
  [[nodiscard]] core::Status move_sheet(std::size_t from, std::size_t to);
  /// Deletes a sheet while another visible sheet remains; its scoped names go.
  [[nodiscard]] core::Status remove_sheet(std::size_t index);

  /// One more than the largest id of any chart, image, shape, table or slicer; 1 when none.
  [[nodiscard]] std::uint32_t next_object_id() const noexcept;

  // Names and tables.
  /// The name a formula on that sheet means: sheet-scoped first, then workbook-level.
  [[nodiscard]] const DefinedName* defined_name(std::string_view name, std::size_t sheet) const noexcept;
  /// (sheet index, table index) of the first table with that name, ignoring ASCII case.
  [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> find_table(std::string_view name) const noexcept;
  /// The names of LAMBDA-defined names, in order.
  [[nodiscard]] std::vector<std::string> lambda_names() const;
  /// Brings calls of LAMBDA names to the names' own letter case.
  [[nodiscard]] formula::Expr normalize_name_refs(formula::Expr tree) const;
  /// Applies `normalize_name_refs` to every cell formula and defined name; copies only
  /// the sheets and bands whose formulas change.
  void rewrite_all_formulas();
};

/// The sheet for changing: a copy replaces the reference when another snapshot shares it.
inline Sheet& sheet_make_mut(CowPtr<Sheet>& sheet) { return sheet.make_mut(); }

/// Checks a sheet name: not blank, at most 31 characters, none of : \ / ? * [ ], no
/// apostrophe at either end, not "History", and not taken by a sheet other than `except`.
[[nodiscard]] core::Status validate_sheet_name(const Workbook& workbook, std::string_view name,
                                               std::optional<std::size_t> except = std::nullopt);

}  // namespace tabulon::model
