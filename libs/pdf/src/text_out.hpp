// The writer's number and string forms appended to a text in place: drawing formats millions
// of numbers and strings straight into a page's content.
#pragma once

#include <string>
#include <string_view>

namespace tabulon::pdf {

void append_number(std::string& out, float v);
void append_literal_string(std::string& out, std::string_view utf8);

}  // namespace tabulon::pdf
