#include "tabulon/jsonbook/json_value.hpp"

namespace tabulon::jsonbook {

// Numbers keep the parser's classes through the text: integers print as integers, floats
// with a point or an exponent (1.0, 1e+20). Texts built in code that are not UTF-8 are
// replaced rather than thrown on.
std::string parsed_text(const JsonValue& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tabulon::jsonbook
