#include "tabulon/engine/command_params.hpp"

#include <limits>

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine {

const jsonbook::RecordSpec& NoParams::record_spec() {
  static const jsonbook::RecordTable<0> table("NoParams");
  return table.spec();
}

EngineResult<std::size_t> resolve_sheet(const Engine& engine, const std::optional<SheetParam>& sheet,
                                        const std::optional<std::string>& reference) {
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (sheet) {
    if (const auto* name = std::get_if<std::string>(&sheet->ref)) {
      if (auto index = workbook.sheet_index(*name)) return *index;
      return std::unexpected(EngineError::invalid_params_msg("sheet", "no sheet named `" + *name + "`"));
    }
    const std::uint64_t index = std::get<std::uint64_t>(sheet->ref);
    if (index < workbook.sheet_count()) return static_cast<std::size_t>(index);
    return std::unexpected(EngineError::invalid_params("sheet", "no such sheet"));
  }
  if (reference) {
    SheetPrefix prefix = split_sheet_prefix(*reference);
    if (prefix.sheet) {
      if (auto index = workbook.sheet_index(*prefix.sheet)) return *index;
      return std::unexpected(EngineError::invalid_params_msg("range", "no sheet named `" + *prefix.sheet + "`"));
    }
  }
  return workbook.active_sheet;
}

std::optional<std::string> reference_text(const std::optional<std::string>& range, const AnyParam& cell) {
  if (range) return range;
  if (cell.value && cell.value->is_string()) return cell.value->get<std::string>();
  return std::nullopt;
}

EngineResult<std::optional<core::CellRef>> resolve_cell(const Engine& engine, const AnyParam& given,
                                                        std::string_view key, std::size_t sheet) {
  if (!given.value || given.value->is_null()) return std::nullopt;
  if (!given.value->is_string()) {
    return std::unexpected(EngineError::invalid_params_msg(
        "cell", "invalid cell reference `" + jsonbook::parsed_text(*given.value) + "` for `" + std::string(key) + "`"));
  }
  const std::string& text = given.value->get_ref<const std::string&>();
  SheetPrefix prefix = split_sheet_prefix(text);
  auto cell = core::parse_cell_prefix(prefix.rest);
  if (!cell || !cell->rest.empty()) {
    return std::unexpected(
        EngineError::invalid_params_msg("cell", "invalid cell reference `" + text + "` for `" + std::string(key) + "`"));
  }
  if (prefix.sheet) {
    TB_TRY(const Document* doc, engine.active_document());
    auto index = doc->workbook->sheet_index(*prefix.sheet);
    if (!index || *index != sheet) {
      return std::unexpected(EngineError::invalid_params_msg(
          "cell", "`" + text + "` for `" + std::string(key) + "` names a sheet other than the one this command works on"));
    }
  }
  return core::CellRef{cell->row, cell->col};
}

EngineResult<core::CellRef> resolve_cell_or_active(const Engine& engine, const AnyParam& cell, std::size_t sheet) {
  TB_TRY(const std::optional<core::CellRef> given, resolve_cell(engine, cell, "cell", sheet));
  if (given) return *given;
  TB_TRY(const Document* doc, engine.active_document());
  return doc->selection.active;
}

EngineResult<std::vector<core::RangeRef>> resolve_ranges(const Engine& engine, const std::optional<std::string>& reference) {
  if (!reference) {
    TB_TRY(const Document* doc, engine.active_document());
    return doc->selection.ranges;
  }
  std::string_view rest = split_sheet_prefix(*reference).rest;
  std::vector<core::RangeRef> ranges;
  for (;;) {
    const std::size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    auto range = core::RangeRef::parse_a1(piece);
    if (!range) return std::unexpected(EngineError::invalid_params_msg("range", "not a range: `" + std::string(piece) + "`"));
    ranges.push_back(*range);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return ranges;
}

}  // namespace tabulon::engine

namespace tabulon::jsonbook {

ReadStatus read_text_or_index(Reader& reader, std::variant<std::string, std::uint64_t>& out,
                              std::string_view expect) {
  const int c = reader.peek_ws();
  if (c == '"') {
    auto text = reader.take_string();
    if (!text) return std::unexpected(std::move(text).error());
    out = std::string(*text);
    return {};
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    auto index = reader.read_unsigned(std::numeric_limits<std::uint64_t>::max(), expect);
    if (!index) return std::unexpected(std::move(index).error());
    out = *index;
    return {};
  }
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  return std::unexpected(reader.invalid_type(expect));
}

ReadStatus Codec<engine::SheetParam>::read(Reader& reader, engine::SheetParam& out) {
  return read_text_or_index(reader, out.ref, "a sheet name or index");
}

}  // namespace tabulon::jsonbook
