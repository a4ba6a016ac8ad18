// A cell of the content walk: its attributes as it starts, its paragraphs' text with the
// spacing rules, and its value decided as it ends.

#include "ods/ods_walk.hpp"

namespace tabulon::xlsx::ods_walk {

XlsxStatus OdsReader::start_row() {
  if (!sheet_ && !piece_) return {};
  // Only row groups may stand between the table and this row. A row nested in anything else opens
  // no row_, and end_cell then drops its cells.
  for (std::size_t i = kTableDepth + 1; i < stack_.size(); ++i)
    if (stack_[i] != OdsElement::RowGroup) return {};
  TB_TRY(std::optional<std::string> repeat, find_attribute(kOdsTableNs, "number-rows-repeated"));
  TB_TRY(std::uint32_t rows, parse_ods_count(repeat, UINT32_MAX));
  row_.emplace();
  // A piece's rows are written one after another into its one list.
  row_->entries = std::move(piece_ ? piece_entries_ : spare_entries_);
  // Marks where this row's entries begin, which isn't zero when a piece's list already holds
  // earlier rows.
  row_->first = row_->entries.size();
  row_->depth = stack_.size();
  row_->rows_repeated = rows;
  return {};
}

// The attributes are gathered before any is interpreted, because they may come in any order and
// the type decides which of them holds the value.
XlsxStatus OdsReader::start_cell(bool covered) {
  CellAttributes found;
  for (const StrictXmlAttribute& attribute : attributes_) {
    const CellAttribute which = cell_attribute(attribute.name);
    if (which != CellAttribute::Other) found.set(which, attribute.raw);
  }
  // Build in place: a failure below ends the whole import.
  OdsCell& cell = cell_.emplace();
  auto expanded = [](std::optional<std::string_view> raw,
                     std::string& storage) -> XlsxResult<std::optional<std::string_view>> {
    if (!raw) return std::optional<std::string_view>();
    return unescape_ods_attribute_into(*raw, storage);
  };
  // The type and value are used when the cell ends, which may be after the slice they came
  // in is gone; a row read whole in view keeps its slice. Most values hold nothing to expand
  // and are their own bytes: settled here without the result types of the expanding path,
  // which cost more than the whole check.
  const auto kept_plain = [&](CellAttribute which, std::string& storage, std::optional<std::string_view>& into) {
    // An absent attribute is settled too, as no value. False means the bytes need expanding and
    // nothing was stored, so the caller must go on to kept.
    if (!found.has(which)) {
      into.reset();
      return true;
    }
    const CellAttributes::Raw& raw = found.raw[static_cast<std::size_t>(which)];
    const std::string_view bytes(raw.data, raw.size);
    if (!ods_attribute_is_plain(bytes)) return false;
    into = views_stay_ ? bytes : std::string_view(storage.assign(bytes));
    return true;
  };
  auto kept = [&](CellAttribute which, std::string& storage, std::optional<std::string_view>& into) -> XlsxStatus {
    TB_TRY(std::optional<std::string_view> view, expanded(found.get(which), storage));
    // The expanded text may already be in storage; only a view that still points at the source
    // bytes has to be copied.
    if (view && !views_stay_ && view->data() != storage.data()) view = std::string_view(storage.assign(*view));
    into = view;
    return {};
  };
  std::string scratch;
  bool error_type = false;
  if (found.has(CellAttribute::CalcextType)) {
    const CellAttributes::Raw& raw = found.raw[static_cast<std::size_t>(CellAttribute::CalcextType)];
    const std::string_view bytes(raw.data, raw.size);
    if (ods_attribute_is_plain(bytes)) {
      error_type = bytes == "error";
    } else {
      TB_TRY(std::optional<std::string_view> calcext_type, expanded(bytes, scratch));
      error_type = calcext_type == "error";
    }
  }
  // A calcext type of "error" outranks the office type, which is then not read. The literal lives
  // as long as the program, so it needs no storage.
  if (error_type) {
    cell.value_type = "error";
  } else if (!kept_plain(CellAttribute::OfficeType, cell.value_type_storage, cell.value_type)) {
    TB_TRY_STATUS(kept(CellAttribute::OfficeType, cell.value_type_storage, cell.value_type));
  }
  constexpr std::uint16_t kCounts = 1u << static_cast<unsigned>(CellAttribute::ColumnsRepeated) |
                                    1u << static_cast<unsigned>(CellAttribute::ColumnsSpanned) |
                                    1u << static_cast<unsigned>(CellAttribute::RowsSpanned);
  // One test of the present bits skips three lookups for a cell without repeats or spans, whose
  // counts keep their initial values.
  if ((found.present & kCounts) != 0) {
    TB_TRY(std::optional<std::string_view> columns_repeated, expanded(found.get(CellAttribute::ColumnsRepeated), scratch));
    // The count is parsed before the next expansion, which may overwrite the scratch string this
    // view points into.
    TB_TRY(cell.columns_repeated, parse_ods_count(columns_repeated, UINT32_MAX));
    TB_TRY(std::optional<std::string_view> columns_spanned, expanded(found.get(CellAttribute::ColumnsSpanned), scratch));
    TB_TRY(cell.columns_spanned, parse_ods_count(columns_spanned, static_cast<std::uint32_t>(kColumns)));
    TB_TRY(std::optional<std::string_view> rows_spanned, expanded(found.get(CellAttribute::RowsSpanned), scratch));
    TB_TRY(cell.rows_spanned, parse_ods_count(rows_spanned, static_cast<std::uint32_t>(kRows)));
  }
  // Must follow the type's settling, since the type names the attribute to read.
  const CellAttribute value = ods_value_attribute(cell.value_type);
  if (!kept_plain(value, cell.value_storage, cell.value)) {
    TB_TRY_STATUS(kept(value, cell.value_storage, cell.value));
  }
  cell.has_formula = found.has(CellAttribute::Formula);
  cell.depth = stack_.size();
  cell.covered = covered;
  return {};
}

// Called before an append, never after, so the text doesn't pass the limit even for a moment. The
// size is in bytes, not characters.
XlsxStatus OdsReader::push_text_byte_check(std::size_t adding) const {
  if (cell_->text.size() + adding > kOdsMaxText) return std::unexpected(too_large("ODS cell text exceeds 1 MiB"));
  return {};
}

// A collapsed space is written only once something follows it, so white space at the end of a
// paragraph leaves no trace.
XlsxStatus OdsReader::flush_pending_space() {
  if (!cell_->pending_space) return {};
  TB_TRY_STATUS(push_text_byte_check(1));
  cell_->text.push_back(' ');
  cell_->pending_space = false;
  return {};
}

XlsxResult<std::uint64_t> OdsReader::space_count() const {
  auto written = find_attribute(kOdsTextNs, "c");
  if (!written) return std::unexpected(std::move(written).error());
  // No count means one space. "+3" gives 3 and "0" gives 0, while an empty value, a lone "+" and
  // "-1" are errors.
  if (!written->has_value()) return 1u;
  std::string_view digits = **written;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::unexpected(ods_xml("cannot parse integer from empty string"));
  if (!std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
    return std::unexpected(ods_xml("invalid digit found in string"));
  const auto parsed = parse_ods_u32(digits);
  if (!parsed) return std::unexpected(ods_xml("number too large to fit in target type"));
  // Bounded before add_spacing uses the count, so a huge one never reaches the append.
  if (*parsed > kOdsMaxText) return std::unexpected(too_large("ODS repeated spaces exceed 1 MiB"));
  return std::uint64_t{*parsed};
}

XlsxStatus OdsReader::add_spacing(OdsElement kind) {
  std::uint64_t count = 1;
  char c = kind == OdsElement::Tab ? '\t' : kind == OdsElement::LineBreak ? '\n' : ' ';
  if (kind == OdsElement::Space) {
    TB_TRY(count, space_count());
  }
  // White space waiting from the text before is real content here and goes in first: "a " followed
  // by a three-space element and "b" puts four spaces between the letters.
  TB_TRY_STATUS(flush_pending_space());
  // Marks the paragraph as begun, so white space after a leading tab or space element is kept as
  // one space, not dropped as leading.
  cell_->has_content = true;
  TB_TRY_STATUS(push_text_byte_check(count));
  cell_->text.append(count, c);
  return {};
}

XlsxStatus OdsReader::start_paragraph() {
  // The break goes between paragraphs and not after them, so "a", an empty paragraph and "b" give
  // "a\n\nb".
  if (cell_->paragraphs > 0) {
    TB_TRY_STATUS(append_paragraph_break());
  }
  ++cell_->paragraphs;
  cell_->in_paragraph = true;
  cell_->paragraph_depth = stack_.size();
  // Drops a space left pending by the paragraph before and makes white space at the start of this
  // one count as leading.
  cell_->has_content = cell_->pending_space = false;
  return {};
}

XlsxStatus OdsReader::append_paragraph_break() {
  if (cell_->text.size() >= kOdsMaxText) return std::unexpected(too_large("ODS cell text exceeds 1 MiB"));
  cell_->text.push_back('\n');
  return {};
}

XlsxStatus OdsReader::text(std::string_view chars) {
  if (!in_cell_text()) return {};
  return cell_text(chars);
}

XlsxStatus OdsReader::cell_text(std::string_view chars) {
  OdsCell& cell = *cell_;
  // Text accepted here is appended untouched, so single_spaced must only accept what the loop
  // below would leave unchanged.
  if (single_spaced(chars)) {
    TB_TRY_STATUS(flush_pending_space());
    TB_TRY_STATUS(push_text_byte_check(chars.size()));
    cell.text.append(chars);
    cell.has_content = true;
    return {};
  }
  std::size_t i = 0;
  while (i < chars.size()) {
    const char c = chars[i];
    if (is_space(c)) {
      // White space before any content is forgotten, and a run sets the same flag again and again,
      // so it counts once. "  a   b " becomes "a b" with a space still pending. The flag lives in
      // the cell, so a run split over two calls also gives one space.
      cell.pending_space = cell.has_content;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < chars.size() && !is_space(chars[j])) ++j;
    TB_TRY_STATUS(flush_pending_space());
    TB_TRY_STATUS(push_text_byte_check(j - i));
    cell.text.append(chars.substr(i, j - i));
    cell.has_content = true;
    i = j;
  }
  return {};
}

XlsxStatus OdsReader::end_cell() {
  OdsCell& cell = *cell_;
  // Clears cell_ on every way out, the error return included. It does so at the end of the
  // function, because the input below holds views into the cell.
  struct Closed {
    OpenCell& cell;
    ~Closed() { cell.reset(); }
  } closed{cell_};
  // Text still in view is passed as a view with a null string pointer, as cell.text doesn't hold
  // it then.
  const bool in_view = cell.text_in_view.has_value();
  OdsCellInput input{cell.value_type, cell.value, in_view ? *cell.text_in_view : std::string_view(cell.text),
                     cell.paragraphs, cell.has_formula, in_view ? nullptr : &cell.text, &recent_texts_};
  OdsCellValue decided = ods_cell_value(input, formats_, imported_.workbook.styles, imported_.warnings);
  // A covered cell lies under another cell's merge and can't start one of its own.
  if (cell.covered) cell.columns_spanned = cell.rows_spanned = 1;
  if (!row_) return {};
  // Added in 64 bits, since a repeat may be as large as 2^32 - 1 and would wrap in 32.
  const std::uint64_t end = std::uint64_t{row_->next_column} + cell.columns_repeated;
  const bool merge = cell.columns_spanned >= 2 || cell.rows_spanned >= 2;
  const bool empty = decided.value.is_empty();
  // Empty cells repeated past the last column are mere filler and stop at the edge: at column 10,
  // a repeat of kColumns leaves next_column at kColumns. A value or a merge out there would be
  // lost, so it fails the import instead.
  if (end > kColumns) {
    if (empty && !merge) {
      row_->next_column = static_cast<std::uint32_t>(kColumns);
      return {};
    }
    return std::unexpected(too_large("ODS row exceeds worksheet width"));
  }
  // An empty, unmerged cell adds no entry, so its style isn't recorded; it only moves the column
  // on.
  if (!empty || merge) {
    RowEntry entry;
    entry.cell = model::Cell{std::move(decided.value), nullptr, decided.style};
    entry.column = row_->next_column;
    entry.columns_repeated = cell.columns_repeated;
    entry.columns_spanned = cell.columns_spanned;
    entry.rows_spanned = cell.rows_spanned;
    row_->entries.push_back(std::move(entry));
  }
  // Advances by the repeat and not by the span, because the cells under a merge follow as covered
  // cells of their own.
  row_->next_column = static_cast<std::uint32_t>(end);
  return {};
}

}  // namespace tabulon::xlsx::ods_walk
