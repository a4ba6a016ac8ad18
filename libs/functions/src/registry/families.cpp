// The function families, in registry order. Each family file defines
//   std::span<const FunctionSpec> <family>_functions();
// returning its constexpr table of rows. To add a family, enable its one line below
// (see ADDING_FUNCTIONS.md); the order of these lines is the order of functions::all().
#include <span>

#include "families.hpp"

// clang-format off
#define TABULON_FUNCTION_FAMILIES(X) \
  X(math) \
  X(conditional) \
  X(stat) \
  X(ets) \
  X(text) \
  X(date) \
  X(lookup) \
  X(dynamic) \
  X(financial) \
  X(info) \
  X(engineering) \
  X(database) \
  X(form)
// clang-format on

namespace tabulon::functions {

#define TABULON_DECLARE_FAMILY(family) std::span<const FunctionSpec> family##_functions();
TABULON_FUNCTION_FAMILIES(TABULON_DECLARE_FAMILY)
#undef TABULON_DECLARE_FAMILY

std::vector<FunctionSpec> build_family_entries() {
  std::vector<FunctionSpec> entries;
  entries.reserve(512);
#define TABULON_APPEND_FAMILY(family)             \
  {                                               \
    const auto rows = family##_functions();       \
    entries.insert(entries.end(), rows.begin(), rows.end()); \
  }
  TABULON_FUNCTION_FAMILIES(TABULON_APPEND_FAMILY)
#undef TABULON_APPEND_FAMILY
  return entries;
}

}  // namespace tabulon::functions
