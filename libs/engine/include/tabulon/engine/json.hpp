// The JSON value of command parameters, results and the action log.
//
//   JsonValue params = JsonValue::parse(R"({"range": "A1:B2"})");
//   params["on"] = true;
//   std::string text = params.dump();   // keys in byte order: {"on":true,"range":"A1:B2"}
#pragma once

#include <nlohmann/json.hpp>

namespace tabulon::engine {

/// A JSON value; objects keep their members in ascending byte order of the key.
using JsonValue = nlohmann::json;

}  // namespace tabulon::engine
