// The lookup-and-reference implementations spread over lookup_xlookup.cpp and
// reference.cpp; the family table in lookup.cpp registers them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::lookup {

// XLOOKUP and XMATCH (lookup_xlookup.cpp).
TB_FUNCTION_IMPL(fn_xlookup);
TB_FUNCTION_IMPL(fn_xmatch);
// Reference functions on values (reference.cpp).
TB_FUNCTION_IMPL(fn_index);
TB_FUNCTION_IMPL(fn_rows);
TB_FUNCTION_IMPL(fn_columns);
TB_FUNCTION_IMPL(fn_transpose);
TB_FUNCTION_IMPL(fn_address);
/// Whether a sheet name may stand unquoted before "!": Unicode letters and digits, "." and
/// "_", not starting with an ASCII digit.
[[nodiscard]] bool sheet_name_is_plain(std::string_view text);
/// The sheet part of an address: unchanged when plain (also "[Book]Sheet" with both parts
/// plain), else in single quotes with inner quotes doubled.
[[nodiscard]] std::string quote_sheet_text(std::string_view text);

}  // namespace tabulon::functions::lookup
