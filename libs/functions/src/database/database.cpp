// The database family: aggregates of one field over the records a criteria range selects
// (selection in database_select.cpp).
#include <algorithm>
#include <cmath>
#include <vector>

#include "database_select.hpp"

namespace tabulon::functions {
namespace {

using database::database_numbers;
using database::DatabaseSelection;
using database::select_records;

using Numbers = ArgResult<std::vector<double>>;

double field_sum(const std::vector<double>& xs) {
  double total = -0.0;
  for (const double x : xs) total += x;
  return total;
}

// The sum of squared deviations from the mean, in two passes.
double squared_deviations(const std::vector<double>& xs) {
  const double mean = field_sum(xs) / static_cast<double>(xs.size());
  double total = 0.0;
  for (const double x : xs) total += (x - mean) * (x - mean);
  return total;
}

template <ArgResult<double> (*Aggregate)(const std::vector<double>&)>
Value numeric(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_FN_TRY(const std::vector<double> xs, database_numbers(args, ctx));
  return finish_number(Aggregate(xs));
}

ArgResult<double> sum(const std::vector<double>& xs) { return field_sum(xs); }

ArgResult<double> average(const std::vector<double>& xs) {
  if (xs.empty()) return std::unexpected(CellError::Div0);
  return field_sum(xs) / static_cast<double>(xs.size());
}

ArgResult<double> maximum(const std::vector<double>& xs) {
  return xs.empty() ? 0.0 : *std::max_element(xs.begin(), xs.end());
}

ArgResult<double> minimum(const std::vector<double>& xs) {
  return xs.empty() ? 0.0 : *std::min_element(xs.begin(), xs.end());
}

ArgResult<double> product(const std::vector<double>& xs) {
  if (xs.empty()) return 0.0;
  double total = 1.0;
  for (const double x : xs) total *= x;
  return total;
}

// Sample (n - 1) or population (n) variance; Root gives the standard deviation.
template <bool Sample, bool Root>
ArgResult<double> spread(const std::vector<double>& xs) {
  const std::size_t needed = Sample ? 2 : 1;
  if (xs.size() < needed) return std::unexpected(CellError::Div0);
  const double divisor = static_cast<double>(Sample ? xs.size() - 1 : xs.size());
  const double variance = squared_deviations(xs) / divisor;
  return Root ? std::sqrt(variance) : variance;
}

// DCOUNT counts numbers in the field, DCOUNTA non-empty cells; without a field both count
// the selected records.
template <bool (*Counts)(const Value&)>
Value count(std::span<const FunctionArg> args, FunctionContext& ctx) {
  // The counts refuse a criteria range of one header cell, which states no condition.
  if (args.size() == 3 && !args[2].value.is_error()) {
    const ArrayView criteria(args[2].value);
    if (criteria.rows() == 1 && criteria.cols() == 1) return Value::error(CellError::Value);
  }
  TB_FN_TRY(const DatabaseSelection selection, select_records(args, ctx));
  if (!selection.field) return Value::number(static_cast<double>(selection.records.size()));
  const auto counted = std::count_if(selection.records.begin(), selection.records.end(),
                                     [&](std::size_t record) { return Counts(selection.field_cell(record)); });
  return Value::number(static_cast<double>(counted));
}

bool is_number_cell(const Value& v) { return v.is_number(); }
bool is_filled(const Value& v) { return !v.is_empty(); }

Value fn_dget(std::span<const FunctionArg> args, FunctionContext& ctx) {
  TB_FN_TRY(const DatabaseSelection selection, select_records(args, ctx));
  if (!selection.field) return Value::error(CellError::Value);
  const Value* found = nullptr;
  for (const std::size_t record : selection.records) {
    const Value& cell = selection.field_cell(record);
    if (cell.is_empty() || (cell.is_text() && cell.as_text().empty())) continue;
    if (found != nullptr) return Value::error(CellError::Num);
    found = &cell;
  }
  if (found == nullptr) return Value::error(CellError::Value);
  return finish_number(FnResult(*found));
}

using C = FunctionCategory;

// name, param_kinds, signature, description, min_args, max_args, func, category
constexpr FunctionSpec kDatabaseFunctions[] = {
    {"DSUM", kArrayKinds, "DSUM(database, field, criteria)", "Adds the numbers in a field of the records that meet the criteria.", 3, 3, numeric<sum>, C::Database, false, {.criteria_arg = 2}},
    {"DAVERAGE", kArrayKinds, "DAVERAGE(database, field, criteria)", "Averages the numbers in a field of the records that meet the criteria.", 3, 3, numeric<average>, C::Database, false, {.criteria_arg = 2}},
    {"DCOUNT", kArrayKinds, "DCOUNT(database, [field], criteria)", "Counts numeric cells in a field of the matching records (or the matching records).", 3, 3, count<is_number_cell>, C::Database, false, {.criteria_arg = 2}},
    {"DCOUNTA", kArrayKinds, "DCOUNTA(database, [field], criteria)", "Counts non-blank cells in a field of the matching records (or the matching records).", 3, 3, count<is_filled>, C::Database, false, {.criteria_arg = 2}},
    {"DGET", kArrayKinds, "DGET(database, field, criteria)", "Returns the field value of the single record that meets the criteria.", 3, 3, fn_dget, C::Database, false, {.criteria_arg = 2}},
    {"DMAX", kArrayKinds, "DMAX(database, field, criteria)", "Largest number in a field of the matching records.", 3, 3, numeric<maximum>, C::Database, false, {.criteria_arg = 2}},
    {"DMIN", kArrayKinds, "DMIN(database, field, criteria)", "Smallest number in a field of the matching records.", 3, 3, numeric<minimum>, C::Database, false, {.criteria_arg = 2}},
    {"DPRODUCT", kArrayKinds, "DPRODUCT(database, field, criteria)", "Multiplies the numbers in a field of the matching records.", 3, 3, numeric<product>, C::Database, false, {.criteria_arg = 2}},
    {"DSTDEV", kArrayKinds, "DSTDEV(database, field, criteria)", "Sample standard deviation of a field over the matching records.", 3, 3, numeric<spread<true, true>>, C::Database, false, {.criteria_arg = 2}},
    {"DSTDEVP", kArrayKinds, "DSTDEVP(database, field, criteria)", "Population standard deviation of a field over the matching records.", 3, 3, numeric<spread<false, true>>, C::Database, false, {.criteria_arg = 2}},
    {"DVAR", kArrayKinds, "DVAR(database, field, criteria)", "Sample variance of a field over the matching records.", 3, 3, numeric<spread<true, false>>, C::Database, false, {.criteria_arg = 2}},
    {"DVARP", kArrayKinds, "DVARP(database, field, criteria)", "Population variance of a field over the matching records.", 3, 3, numeric<spread<false, false>>, C::Database, false, {.criteria_arg = 2}},
};

}  // namespace

std::span<const FunctionSpec> database_functions() { return kDatabaseFunctions; }

}  // namespace tabulon::functions
