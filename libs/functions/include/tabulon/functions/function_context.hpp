// What a worksheet-function implementation may ask of its caller: the date system, the
// current time, random numbers and, for the database functions, computed criteria.
//
//   double serial = ctx.now();                      // 1900-system serial, fixed per evaluation
//   if (ctx.date1904()) serial -= 1462;
//   double draw = ctx.random();                     // advances the caller's generator
#pragma once

#include <cstddef>
#include <optional>

#include "tabulon/core/value.hpp"

namespace tabulon::functions {

class CriteriaIndex;
class LookupIndex;

/// The caller's side of a function call. The calculation engine implements it per call;
/// an implementation must not keep it after it returns.
class FunctionContext {
 public:
  virtual ~FunctionContext() = default;

  /// True when the workbook being calculated uses the 1904 date system.
  [[nodiscard]] virtual bool date1904() const = 0;
  /// The current date and time as a 1900-system serial, the same for a whole evaluation.
  [[nodiscard]] virtual double now() const = 0;
  /// The next number in [0, 1) of the caller's generator; advances it by one draw.
  [[nodiscard]] virtual double random() = 0;
  /// Whether the computed criterion at (row, col) of the criteria range holds for record
  /// `record` (1 is the first row below the database's header row): nothing when the caller
  /// knows no criteria range or that cell holds no formula; an error counts as false.
  [[nodiscard]] virtual std::optional<bool> eval_criterion(std::size_t row, std::size_t col,
                                                           const core::Array& database,
                                                           std::size_t record) = 0;
  /// The caller's value index of a criteria range it keeps for many calls, or null.
  [[nodiscard]] virtual const CriteriaIndex* criteria_index(const core::Value& /*range*/) { return nullptr; }
  /// The caller's exact-lookup index of column `line` of a table array it keeps for many
  /// calls (row `line` when `across`), or null.
  [[nodiscard]] virtual const LookupIndex* lookup_index(const core::Value& /*table*/, std::size_t /*line*/,
                                                        bool /*across*/) {
    return nullptr;
  }
};

/// A context for calls made without a workbook: 1900 dates, now 0, random 0.5, no
/// computed criteria.
class ConstantContext final : public FunctionContext {
 public:
  [[nodiscard]] bool date1904() const override { return false; }
  [[nodiscard]] double now() const override { return 0.0; }
  [[nodiscard]] double random() override { return 0.5; }
  [[nodiscard]] std::optional<bool> eval_criterion(std::size_t, std::size_t, const core::Array&,
                                                   std::size_t) override {
    return std::nullopt;
  }
};

}  // namespace tabulon::functions
