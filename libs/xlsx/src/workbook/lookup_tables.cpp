#include "workbook/lookup_tables.hpp"

#include <algorithm>
#include <utility>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::xlsx {

namespace {

using core::CellError;

struct NumFmtRow {
  std::uint32_t id;
  std::string_view code;
};

constexpr NumFmtRow kBuiltinNumFmts[] = {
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
    {13, "# ?\?/?\?"},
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
};

constexpr std::pair<std::uint32_t, std::string_view> kPaperSizes[] = {
    {1, "Letter"},     {3, "Tabloid"},      {4, "Ledger"},      {5, "Legal"},
    {6, "Statement"},  {7, "Executive"},    {8, "A3"},          {9, "A4"},
    {11, "A5"},        {12, "B4"},          {13, "B5"},         {20, "Envelope #10"},
    {27, "Envelope DL"}, {34, "Envelope B5"},
};


}  // namespace

std::optional<std::string_view> builtin_num_fmt(std::uint32_t id) noexcept {
  for (const NumFmtRow& row : kBuiltinNumFmts)
    if (row.id == id) return row.code;
  return std::nullopt;
}

bool is_builtin_num_fmt_code(std::string_view code) noexcept {
  return std::any_of(std::begin(kBuiltinNumFmts), std::end(kBuiltinNumFmts), [&](const NumFmtRow& row) {
    return (row.id < 5 || row.id > 8) && row.code == code;
  });
}

std::optional<std::string_view> paper_size_name(std::uint32_t code) noexcept {
  for (const auto& [c, name] : kPaperSizes)
    if (c == code) return name;
  return std::nullopt;
}

std::optional<std::uint32_t> paper_size_code(std::string_view name) noexcept {
  const std::string wanted = core::ascii_upper(core::trim_white_space(name));
  for (const auto& [code, paper] : kPaperSizes)
    if (core::ascii_upper(paper) == wanted) return code;
  return std::nullopt;
}

CellError legacy_error(std::uint8_t byte) noexcept {
  switch (byte) {
    case 0x00: return CellError::Null;
    case 0x07: return CellError::Div0;
    case 0x0F: return CellError::Value;
    case 0x17: return CellError::Ref;
    case 0x1D: return CellError::Name;
    case 0x24: return CellError::Num;
    case 0x2B: return CellError::GettingData;
    default: return CellError::NA;
  }
}

}  // namespace tabulon::xlsx
