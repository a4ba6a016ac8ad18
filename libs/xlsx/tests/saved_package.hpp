// Saves a workbook and reads its parts back, for the writer tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"

namespace tabulon::xlsx::testing {

/// Every part of a saved package by name, in archive order, and the save's warnings.
struct SavedPackage {
  std::vector<std::string> order;
  std::map<std::string, std::string> parts;
  std::vector<std::string> warnings;
  std::string bytes;

  const std::string& part(const std::string& name) const& {
    static const std::string missing = "<missing part>";
    auto it = parts.find(name);
    return it == parts.end() ? missing : it->second;
  }
  /// A part of a package about to go away is copied, so a reference to it stays valid.
  std::string part(const std::string& name) && { return part(name); }
};

inline SavedPackage save(const model::Workbook& workbook,
                         XlsxVariant variant = XlsxVariant::Xlsx) {
  SavedPackage saved;
  auto result = write_xlsx(workbook, variant);
  EXPECT_TRUE(result) << (result ? "" : result.error().display());
  if (!result) return saved;
  saved.bytes = result->bytes;
  saved.warnings = result->warnings;
  auto package = open_package(saved.bytes);
  EXPECT_TRUE(package);
  if (!package) return saved;
  for (std::string_view name : package->part_names()) {
    saved.order.emplace_back(name);
    auto bytes = read_part_bytes(*package, name, 1u << 30);
    if (bytes && *bytes) saved.parts[std::string(name)] = **bytes;
  }
  return saved;
}

/// A formula cell with a cached value.
inline model::Cell formula_cell(std::string_view text, core::Value cached = {},
                                std::uint32_t style = 0) {
  model::Cell cell = model::Cell::from_formula(model::Formula::parse(text));
  cell.value = std::move(cached);
  cell.style = style;
  return cell;
}

inline model::Sheet& first_sheet(model::Workbook& workbook) { return *workbook.sheet_mut(0); }

}  // namespace tabulon::xlsx::testing
