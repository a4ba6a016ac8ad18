// The information-and-logical family: type tests, TYPE, ERROR.TYPE, N, INFO, HYPERLINK,
// the web and cube functions here; the logical operators and choosers in logical.cpp.
#include <cmath>
#include <string>

#include "logical/logical_functions.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/typed_input.hpp"

namespace tabulon::functions {
namespace {

using core::ValueKind;

const Value& first_scalar(const Value& value) noexcept {
  const Value* v = &value;
  while (v->is_array()) v = &v->as_array().data().front();
  return *v;
}

template <bool (*Test)(const Value&)>
Value type_test(std::span<const FunctionArg> args, FunctionContext&) {
  return Value::boolean(Test(args[0].value));
}

bool is_blank(const Value& v) { return v.is_empty(); }
bool is_err(const Value& v) { return v.is_error() && v.as_error() != CellError::NA; }
bool is_error(const Value& v) { return v.is_error(); }
bool is_na(const Value& v) { return v.is_error() && v.as_error() == CellError::NA; }
bool is_number(const Value& v) { return v.is_number(); }
bool is_text(const Value& v) { return v.is_text(); }
bool is_nontext(const Value& v) { return !v.is_text(); }
bool is_logical(const Value& v) { return v.is_bool(); }

// The integer part of a number modulo 2; logicals are refused, unlike most number readers.
ArgResult<int> int_part_mod2(std::span<const FunctionArg> args) {
  const Value& v = first_scalar(args[0].value);
  if (v.is_bool()) return std::unexpected(CellError::Value);
  TB_TRY(const double x, v.to_number_eval());
  if (!std::isfinite(x) || std::fabs(x) > kMaxArgInt) return std::unexpected(CellError::Num);
  return static_cast<int>(std::fmod(std::fabs(std::trunc(x)), 2.0));
}

Value fn_iseven(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const int rest, int_part_mod2(args));
  return Value::boolean(rest == 0);
}

Value fn_isodd(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const int rest, int_part_mod2(args));
  return Value::boolean(rest == 1);
}

double type_code(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Empty:
    case ValueKind::Number: return 1;
    case ValueKind::Text: return 2;
    case ValueKind::Bool: return 4;
    case ValueKind::Error: return 16;
    case ValueKind::Array: return 64;
  }
  return 64;
}

// A one-cell range arrives as an array only when it came through a reference; it reports
// its cell, while an array constant, even {1}, reports an array.
Value fn_type(std::span<const FunctionArg> args, FunctionContext&) {
  const Value& v = args[0].value;
  if (v.is_array() && args[0].from_ref && v.as_array().rows() == 1 && v.as_array().cols() == 1) {
    return Value::number(type_code(v.as_array().at(0, 0)));
  }
  return Value::number(type_code(v));
}

Value fn_error_type(std::span<const FunctionArg> args, FunctionContext&) {
  const Value& v = args[0].value;
  if (!v.is_error()) return Value::error(CellError::NA);
  // By code: the numbers other programs give, so saved answers agree; #CIRC! is ours alone.
  constexpr double kCodes[CellError::kCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 10, 11, 12, 13, 15, 19};
  return Value::number(kCodes[v.as_error().code()]);
}

Value fn_na(std::span<const FunctionArg>, FunctionContext&) { return Value::error(CellError::NA); }

Value fn_not_available(std::span<const FunctionArg>, FunctionContext&) {
  return Value::error(CellError::Value);
}

Value fn_n(std::span<const FunctionArg> args, FunctionContext&) {
  const Value& v = first_scalar(args[0].value);
  if (v.is_number()) return finish_number(FnResult(v));
  if (v.is_bool()) return Value::number(v.as_bool() ? 1 : 0);
  if (v.is_error()) return v;
  return Value::number(0);
}

Value fn_info(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string text, arg_text(args, 0));
  const std::string key = core::ascii_lower(text);
  if (key == "directory") return Value::text_from_str("/");
  if (key == "numfile") return Value::number(1);
  if (key == "origin") return Value::text_from_str("$A:$A$1");
  if (key == "osversion") return Value::text_from_str("Merrow Tessel");
  if (key == "recalc") return Value::text_from_str("Automatic");
  if (key == "release") return Value::text_from_str("16.0");
  if (key == "system") return Value::text_from_str("pcdos");
  return Value::error(CellError::Value);
}

// HYPERLINK gives the value the cell shows; following the link is not a function's job.
Value fn_hyperlink(std::span<const FunctionArg> args, FunctionContext&) {
  if (args.size() == 2) {
    const FunctionArg& friendly = args[1];
    if (!friendly.value.is_empty()) return finish_number(FnResult(friendly.value));
    if (friendly.from_ref) return Value::number(0);
  }
  return finish_number(FnResult(args[0].value));
}

Value fn_encodeurl(std::span<const FunctionArg> args, FunctionContext&) {
  TB_FN_TRY(const std::string plain, arg_text(args, 0));
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(plain.size());
  for (const char c : plain) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~';
    if (keep) {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[byte >> 4]);
      encoded.push_back(kHex[byte & 0x0F]);
    }
  }
  return finish_number(FnResult(Value::text_from_string(std::move(encoded))));
}

using namespace logical;
using C = FunctionCategory;

// name, param_kinds, signature, description, min_args, max_args, func, category
constexpr FunctionSpec kInfoFunctions[] = {
    {"ISBLANK", kScalarKinds, "ISBLANK(value)", "TRUE when the value refers to an empty cell.", 1, 1, type_test<is_blank>, C::Information},
    {"ISERR", kScalarKinds, "ISERR(value)", "TRUE when the value is any error other than #N/A.", 1, 1, type_test<is_err>, C::Information},
    {"ISERROR", kScalarKinds, "ISERROR(value)", "TRUE when the value is any error.", 1, 1, type_test<is_error>, C::Information},
    {"ISNA", kScalarKinds, "ISNA(value)", "TRUE when the value is the #N/A error.", 1, 1, type_test<is_na>, C::Information},
    {"ISNUMBER", kScalarKinds, "ISNUMBER(value)", "TRUE when the value is a number.", 1, 1, type_test<is_number>, C::Information},
    {"ISTEXT", kScalarKinds, "ISTEXT(value)", "TRUE when the value is text.", 1, 1, type_test<is_text>, C::Information},
    {"ISNONTEXT", kScalarKinds, "ISNONTEXT(value)", "TRUE when the value is anything other than text.", 1, 1, type_test<is_nontext>, C::Information},
    {"ISLOGICAL", kScalarKinds, "ISLOGICAL(value)", "TRUE when the value is TRUE or FALSE.", 1, 1, type_test<is_logical>, C::Information},
    {"ISEVEN", kScalarKinds, "ISEVEN(number)", "TRUE when the integer part of a number is even.", 1, 1, fn_iseven, C::Information, false, {.refuses_logicals = true}},
    {"ISODD", kScalarKinds, "ISODD(number)", "TRUE when the integer part of a number is odd.", 1, 1, fn_isodd, C::Information, false, {.refuses_logicals = true}},
    {"TYPE", kArrayKinds, "TYPE(value)", "Returns a code for the kind of value: 1 number, 2 text, 4 logical, 16 error, 64 array.", 1, 1, fn_type, C::Information},
    {"ERROR.TYPE", kScalarKinds, "ERROR.TYPE(error_val)", "Returns the number identifying an error value, or #N/A if it is not an error.", 1, 1, fn_error_type, C::Information},
    {"NA", {}, "NA()", "Returns the #N/A error value.", 0, 0, fn_na, C::Information},
    {"N", kArrayKinds, "N(value)", "Converts a value to a number: numbers stay, TRUE is 1, everything else is 0.", 1, 1, fn_n, C::Information},
    {"INFO", kScalarKinds, "INFO(type_text)", "Returns information about the operating environment.", 1, 1, fn_info, C::Information, true},
    {"AND", kArrayKinds, "AND(logical1, [logical2], ...)", "TRUE when every argument is TRUE.", 1, kUnbounded, fn_and, C::Logical, false, {}, {.array_args = ArrayArgs::All}},
    {"OR", kArrayKinds, "OR(logical1, [logical2], ...)", "TRUE when at least one argument is TRUE.", 1, kUnbounded, fn_or, C::Logical, false, {}, {.array_args = ArrayArgs::All}},
    {"XOR", kArrayKinds, "XOR(logical1, [logical2], ...)", "TRUE when an odd number of arguments are TRUE.", 1, kUnbounded, fn_xor, C::Logical, false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::All}},
    {"NOT", kScalarKinds, "NOT(logical)", "Reverses a logical value.", 1, 1, fn_not, C::Logical},
    {"TRUE", {}, "TRUE()", "Returns the logical value TRUE.", 0, 0, fn_true, C::Logical},
    {"FALSE", {}, "FALSE()", "Returns the logical value FALSE.", 0, 0, fn_false, C::Logical},
    {"IF", kArrayKinds, "IF(logical_test, [value_if_true], [value_if_false])", "Returns one value when a condition is TRUE and another when it is FALSE.", 1, 3, fn_if, C::Logical, false, {.by_form = true}},
    {"IFS", kArrayKinds, "IFS(logical_test1, value_if_true1, ...)", "Returns the value paired with the first condition that is TRUE.", 2, kUnbounded, fn_ifs, C::Logical, false, {.by_form = true}, {.prefix = FilePrefix::Xlfn}},
    {"IFERROR", kArrayKinds, "IFERROR(value, value_if_error)", "Returns a fallback when the value is an error, otherwise the value.", 2, 2, fn_iferror, C::Logical, false, {.by_form = true}},
    {"IFNA", kArrayKinds, "IFNA(value, value_if_na)", "Returns a fallback when the value is #N/A, otherwise the value.", 2, 2, fn_ifna, C::Logical, false, {.by_form = true}, {.prefix = FilePrefix::Xlfn}},
    {"SWITCH", kArrayKinds, "SWITCH(expression, value1, result1, [default_or_value2, result2], ...)", "Compares an expression with a list of values and returns the result paired with the first match.", 3, kUnbounded, fn_switch, C::Logical, false, {.by_form = true}, {.prefix = FilePrefix::Xlfn}},
    {"CHOOSE", kArrayKinds, "CHOOSE(index_num, value1, [value2], ...)", "Picks a value from the list by its position.", 2, kUnbounded, fn_choose, C::Lookup, false, {.by_form = true}},
    {"HYPERLINK", kScalarKinds, "HYPERLINK(link_location, [friendly_name])", "Creates a link; the cell shows the friendly name, or the link itself.", 1, 2, fn_hyperlink, C::Information},
    {"ENCODEURL", kScalarKinds, "ENCODEURL(text)", "Percent-encodes text for use in a URL.", 1, 1, fn_encodeurl, C::Web, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"WEBSERVICE", kScalarKinds, "WEBSERVICE(url)", "Fetches data from a web service (not available; returns #VALUE!).", 1, 1, fn_not_available, C::Web, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"FILTERXML", kScalarKinds, "FILTERXML(xml, xpath)", "Extracts data from XML with an XPath (not available; returns #VALUE!).", 2, 2, fn_not_available, C::Web, false, {}, {.prefix = FilePrefix::Xlfn}},
    {"CUBEKPIMEMBER", kArrayKinds, "CUBEKPIMEMBER(connection, kpi_name, kpi_property, [caption])", "Returns a key performance indicator property from a cube (no cube connections; #N/A).", 3, 4, fn_na, C::Cube},
    {"CUBEMEMBER", kArrayKinds, "CUBEMEMBER(connection, member_expression, [caption])", "Returns a member or tuple from a cube (no cube connections; #N/A).", 2, 3, fn_na, C::Cube},
    {"CUBEMEMBERPROPERTY", kArrayKinds, "CUBEMEMBERPROPERTY(connection, member_expression, property)", "Returns a property of a cube member (no cube connections; #N/A).", 3, 3, fn_na, C::Cube},
    {"CUBERANKEDMEMBER", kArrayKinds, "CUBERANKEDMEMBER(connection, set_expression, rank, [caption])", "Returns the nth member of a cube set (no cube connections; #N/A).", 3, 4, fn_na, C::Cube},
    {"CUBESET", kArrayKinds, "CUBESET(connection, set_expression, [caption], [sort_order], [sort_by])", "Defines a set of cube members (no cube connections; #N/A).", 2, 5, fn_na, C::Cube},
    {"CUBESETCOUNT", kArrayKinds, "CUBESETCOUNT(set)", "Counts the items in a cube set (no cube connections; #N/A).", 1, 1, fn_na, C::Cube},
    {"CUBEVALUE", kArrayKinds, "CUBEVALUE(connection, [member_expression1], ...)", "Returns an aggregated value from a cube (no cube connections; #N/A).", 1, kUnbounded, fn_na, C::Cube},
};

}  // namespace

std::span<const FunctionSpec> info_functions() { return kInfoFunctions; }

}  // namespace tabulon::functions
