// What the check's tests share: the hand-built packages of data/ and small workbooks.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/engine/headless.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/zip_writer.hpp"

namespace tabulon::check::testing {

/// The bytes of a package made by data/make_check_books.py; `root` is the library's folder
/// (TABULON_TEST_DATA_DIR in the test source).
inline std::string data_file(std::string_view root, std::string_view name) {
  return engine::read_input_file(std::string(root) + "/tests/data/" + std::string(name)).value_or(std::string());
}

inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  xlsx::ZipWriter zip;
  for (const auto& [name, data] : entries)
    if (!zip.add(name, data)) return {};
  return std::move(zip).finish();
}

/// A workbook whose first sheet holds the given formulas ("=…") and numbers, by A1 text.
inline model::Workbook book(const std::vector<std::pair<std::string, std::string>>& cells) {
  model::Workbook workbook;
  model::Sheet& sheet = *workbook.sheet_mut(0);
  for (const auto& [ref, input] : cells) {
    const auto at = core::CellRef::parse_a1(ref);
    if (!at) continue;
    if (input.starts_with('='))
      sheet.set_cell(at->row, at->col, model::Cell::from_formula(model::Formula::parse(input)));
    else
      sheet.put_value(at->row, at->col, core::Value::number(std::stod(input)));
  }
  return workbook;
}

}  // namespace tabulon::check::testing
