// The function catalogue: every worksheet function a user can pick, with its category,
// call pattern and one-line description; read by `formulas.functions` and Insert Function.
//
//   for (const CatalogRow& row : function_catalog()) list(row.name, row.signature);
//   auto lookups = filter_function_catalog(function_catalog(), "lookup", std::nullopt);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::engine {

/// One function of the catalogue.
struct CatalogRow {
  std::string name;  ///< in capitals, as registered
  std::string category;
  std::string signature;
  std::string description;
};

/// The registry's functions and the functions the evaluator runs itself, sorted by name in
/// byte order; built anew on each call.
[[nodiscard]] std::vector<CatalogRow> function_catalog();

/// The rows whose category equals `category` and whose name or description holds `search`,
/// both compared ASCII case-insensitively; an absent filter keeps every row. Catalogue order.
[[nodiscard]] std::vector<CatalogRow> filter_function_catalog(std::vector<CatalogRow> rows,
                                                              const std::optional<std::string>& category,
                                                              const std::optional<std::string>& search);

}  // namespace tabulon::engine
