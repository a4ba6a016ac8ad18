// The process-wide registry of worksheet functions: every family's rows in a fixed order,
// found by name through a hash index. Built once on first use, immutable afterwards.
//
//   for (const FunctionSpec& spec : functions::all()) list(spec.name, spec.signature);
//   const FunctionSpec* sum = functions_registry().find("sum");
//   FunctionRegistry mine = FunctionRegistry::build(rows);   // a private table, for tests
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {

/// A set of function rows with a name index. The process-wide one is functions_registry();
/// build() makes others (tests, benchmarks).
class FunctionRegistry {
 public:
  /// Indexes the rows in order; when a name repeats, the first row wins.
  [[nodiscard]] static FunctionRegistry build(std::vector<FunctionSpec> entries);

  /// All rows in build order.
  [[nodiscard]] std::span<const FunctionSpec> entries() const noexcept { return entries_; }
  /// The row for a name under the lookup rules of FunctionSpec::lookup; null when absent.
  [[nodiscard]] const FunctionSpec* find(std::string_view name) const;

 private:
  /// One slot of the open-addressing name index; entry 0 marks a free slot.
  struct NameSlot {
    std::uint32_t hash = 0;
    std::uint32_t entry = 0;  // index into entries_ plus one
  };
  FunctionRegistry() = default;
  void index_name(std::size_t idx);

  std::vector<FunctionSpec> entries_;
  std::vector<NameSlot> by_name_;  // power-of-two size, at most a quarter full
  std::size_t longest_name_ = 0;
};

/// The process-wide registry, built from the family tables on the first call; safe to call
/// from any thread.
[[nodiscard]] const FunctionRegistry& functions_registry();

/// All registered functions in build order.
[[nodiscard]] std::span<const FunctionSpec> all();

/// The key a name is looked up by: white space trimmed at both ends, ASCII upper-cased and
/// stripped of leading "_XLFN." / "_XLWS." prefixes in any order ("_xlfn._xlws.sort" -> "SORT").
[[nodiscard]] std::string normalize_function_name(std::string_view name);

}  // namespace tabulon::functions
