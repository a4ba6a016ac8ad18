// The built-in number formats a styles part may refer to by id alone.

#include <array>
#include <utility>

#include "tabulon/xlsx/part_writers.hpp"

namespace tabulon::xlsx {

namespace {

// Looks up the id a number format code has without a definition of its own, by scanning a fixed
// id-to-code table from the lowest id. The match is on exact bytes, so a code that differs in case
// or spacing isn't found. No entry stands for ids 23 to 36.
constexpr std::array<std::pair<int, std::string_view>, 36> kBuiltinNumFmts = {{
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, R"("$"#,##0_);\("$"#,##0\))"},
    {6, R"("$"#,##0_);[Red]\("$"#,##0\))"},
    {7, R"("$"#,##0.00_);\("$"#,##0.00\))"},
    {8, R"("$"#,##0.00_);[Red]\("$"#,##0.00\))"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yyyy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yyyy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, R"(_(* #,##0_);_(* \(#,##0\);_(* "-"_);_(@_))"},
    {42, R"(_("$"* #,##0_);_("$"* \(#,##0\);_("$"* "-"_);_(@_))"},
    {43, R"(_(* #,##0.00_);_(* \(#,##0.00\);_(* "-"??_);_(@_))"},
    {44, R"(_("$"* #,##0.00_);_("$"* \(#,##0.00\);_("$"* "-"??_);_(@_))"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
}};

}  // namespace

int builtin_num_fmt_id(std::string_view code) noexcept {
  for (const auto& [id, builtin] : kBuiltinNumFmts) {
    // Ids 5 to 8 stay in the table but aren't given out: the code of id 5 yields -1, like an
    // unknown one. Codes 41 to 44 do match.
    if (id >= 5 && id <= 8) continue;
    if (builtin == code) return id;
  }
  return -1;
}

}  // namespace tabulon::xlsx
