// The event walk of an OpenDocument spreadsheet's content: the elements that open and close
// sheets, rows and cells, and the readers the rest of the library calls.

#include "ods/ods_walk.hpp"

namespace tabulon::xlsx::ods_walk {

// Pulls XML events from the reader and keeps a stack of the open elements, whose depth tells
// start_element and end_element when a sheet, row, cell or paragraph begins and ends. Between rows
// of an open sheet, rows may instead be read straight from the unread bytes, with the same start
// and end calls. All progress lives in members, so the walk can return when a slice runs out and
// go on from there when called again. The workbook is taken only after the call that follows the
// end of input has succeeded.
XlsxStatus OdsReader::read_content() {
  StrictXmlReader& reader = *reader_;
  for (;;) {
    if (sheet_ && !row_ && direct_) {
      TB_TRY_STATUS(read_rows_directly());
      // Returning before next() leaves the cut row unread, so that it can be read whole once the
      // following slice has arrived.
      if (wait_for_row_ && reader.needs_bytes()) return {};
    }
    auto next = reader.next();
    if (!next) return std::unexpected(ods_reader_fault(next.error()));
    const StrictXmlEvent& event = *next;
    switch (event.kind) {
      case StrictXmlEventKind::Start:
      case StrictXmlEventKind::Empty: {
        if (stack_.size() >= kMaxOpen) return std::unexpected(ods_xml("XML nested too deeply"));
        const OdsElement kind = classify(event.name);
        if (stack_.empty()) {
          if (event.kind == StrictXmlEventKind::Empty)
            return std::unexpected(ods_xml("expected office:document-content with a spreadsheet"));
          if (root_seen_ || kind != OdsElement::DocumentContent)
            return std::unexpected(ods_xml("expected one office:document-content root"));
          root_seen_ = true;
        }
        // Set before start_element, because the attribute lookups made while a sheet, row or cell
        // opens read from here.
        attributes_ = reader.attributes();
        TB_TRY_STATUS(start_element(kind));
        // An empty element is opened and closed at once, so a cell without content is stored by
        // the same path as any other and the stack stays balanced.
        if (event.kind == StrictXmlEventKind::Empty) {
          TB_TRY_STATUS(end_element());
        }
        break;
      }
      case StrictXmlEventKind::End: TB_TRY_STATUS(end_element()); break;
      case StrictXmlEventKind::Text:
        if (stack_.empty()) {
          if (!std::all_of(event.text.begin(), event.text.end(), xml::is_space))
            return std::unexpected(ods_xml("text outside the document"));
          break;
        }
        TB_TRY_STATUS(text(event.text));
        break;
      case StrictXmlEventKind::CData: TB_TRY_STATUS(text(event.text)); break;
      case StrictXmlEventKind::Reference: {
        auto cp = strict_reference(event.name);
        if (!cp) return std::unexpected(ods_reader_fault(cp.error()));
        std::string one;
        core::append_utf8(one, *cp);
        // The first byte is enough: XML white space is ASCII, while a longer UTF-8 sequence starts
        // at 0x80 or above.
        if (stack_.empty() && !is_space(one[0])) return std::unexpected(ods_xml("text outside the document"));
        TB_TRY_STATUS(text(one));
        break;
      }
      case StrictXmlEventKind::Doctype: return std::unexpected(ods_xml("DOCTYPE is not supported"));
      case StrictXmlEventKind::Eof:
        // Running out of bytes also shows as Eof; the document is judged complete or not only once
        // no more can come.
        if (reader.needs_bytes()) return {};
        if (!root_seen_ || !spreadsheet_seen_ || !stack_.empty())
          return std::unexpected(ods_xml("incomplete ODS document"));
        return {};
      case StrictXmlEventKind::Comment:
      case StrictXmlEventKind::Declaration:
      case StrictXmlEventKind::ProcessingInstruction: break;
    }
  }
}

void OdsReader::update_prefixes() {
  // Resolves a bare prefix to see whether it is bound to the expected namespace here. The reader's
  // binding_changes value is stored with the answers, tying them to the bindings they were found
  // under.
  const auto bound = [&](std::string_view qualified, std::string_view ns) {
    return reader_->resolve_element(qualified).ns == ns;
  };
  prefixes_ = {bound("table:", kOdsTableNs), bound("text:", kOdsTextNs), bound("office:", kOdsOfficeNs),
               bound("calcext:", kOdsCalcextNs), reader_->binding_changes()};
}

XlsxResult<std::optional<std::string>> OdsReader::find_attribute(std::string_view ns, std::string_view local) const {
  if (!piece_) return find_ods_attribute(*reader_, attributes_, ns, local);
  std::optional<std::string> found;
  for (const StrictXmlAttribute& attribute : attributes_) {
    const std::optional<ResolvedName> name = piece_name(attribute.name, true);
    if (!name) {
      // Not an error: the flag makes read_row_directly give the row up and ends the piece, which
      // leaves the rows from there on to the main walk.
      refused_ = true;
      return found;
    }
    if (!name->ns || name->local != local || *name->ns != ns) continue;
    TB_TRY(found, unescape_ods_attribute(attribute.raw));
  }
  return found;
}

XlsxStatus OdsReader::start_element(OdsElement kind) {
  // Runs before the element is pushed, so the checks see only its ancestors. The push then happens
  // for ignored elements too, since each will be popped by end_element.
  XlsxStatus status = [&]() -> XlsxStatus {
    switch (kind) {
      case OdsElement::Spreadsheet:
        if (!stack_is({OdsElement::DocumentContent, OdsElement::Body})) return {};
        if (spreadsheet_seen_) return std::unexpected(ods_xml("multiple spreadsheets in one document"));
        spreadsheet_seen_ = true;
        return {};
      case OdsElement::Table:
        if (!stack_is({OdsElement::DocumentContent, OdsElement::Body, OdsElement::Spreadsheet})) return {};
        return start_table();
      case OdsElement::TableRow: return start_row();
      case OdsElement::TableCell:
      case OdsElement::CoveredTableCell:
        // Only a direct child of the row counts. With document, body, spreadsheet and table open,
        // a row has depth 4, so its cells start at stack size 5; anything nested deeper is passed
        // over.
        if (!row_ || stack_.size() != row_->depth + 1) return {};
        return start_cell(kind == OdsElement::CoveredTableCell);
      case OdsElement::Paragraph:
        if (!cell_ || stack_.size() != cell_->depth + 1) return {};
        return start_paragraph();
      case OdsElement::Space:
      case OdsElement::Tab:
      case OdsElement::LineBreak:
        if (!in_cell_text()) return {};
        return add_spacing(kind);
      default: return {};
    }
  }();
  stack_.push_back(kind);
  return status;
}

XlsxStatus OdsReader::start_table() {
  if (imported_.workbook.sheets.size() >= kMaxSheets) return std::unexpected(too_large("ODS contains more than 1024 sheets"));
  TB_TRY(std::optional<std::string> written, find_ods_attribute(*reader_, attributes_, kOdsTableNs, "name"));
  // Outer apostrophes are dropped before the name is made unique, so 'Q1' is proposed as Q1. A
  // missing name is proposed as empty.
  std::string_view proposed = written ? std::string_view(*written) : std::string_view();
  while (proposed.starts_with('\'')) proposed.remove_prefix(1);
  while (proposed.ends_with('\'')) proposed.remove_suffix(1);
  std::string name = unique_sheet_name(names_, proposed, names_.size());
  if (!model::validate_sheet_name(imported_.workbook, name)) name = imported_.workbook.unused_sheet_name();
  // A missing name is reported as well, since the sheet then carries one the document did not
  // give.
  if (!written || name != *written) add_warning(imported_.warnings, std::string(kRenamed));
  // The final name is kept, not the written one, so later sheets are compared with what was really
  // used. It is copied here before the move below.
  names_.push_back(name);
  sheet_.emplace(std::move(name));
  next_row_ = 0;
  return {};
}

XlsxStatus OdsReader::end_element() {
  if (stack_.empty()) return std::unexpected(ods_xml("unexpected closing element"));
  stack_.pop_back();
  // After the pop, the depth equals the stack size from when the element opened, which identifies
  // the cell, row or table being closed.
  const std::size_t depth = stack_.size();
  if (cell_ && cell_->in_paragraph && depth == cell_->paragraph_depth) cell_->in_paragraph = false;
  if (cell_ && depth == cell_->depth) return end_cell();
  // A piece keeps its rows for the main walk to store, as it has no sheet of its own to put them
  // in order with the others.
  if (row_ && depth == row_->depth) return piece_ ? keep_row() : end_row();
  if (sheet_ && depth == kTableDepth) {
    // Store jobs left over from rows read in pieces must finish before the sheet is moved into the
    // workbook.
    TB_TRY_STATUS(join_stores());
    imported_.workbook.sheets.emplace_back(std::move(*sheet_));
    sheet_.reset();
  }
  return {};
}

}  // namespace tabulon::xlsx::ods_walk

namespace tabulon::xlsx {

using ods_walk::OdsReader;

struct OdsContentReader::State {
  // Virtual because the unique_ptr deletes a SliceWalk through this base.
  virtual ~State() = default;
};

namespace {

struct SliceWalk final : OdsContentReader::State {
  explicit SliceWalk(const OdsWalkOptions& options) : reader(xml, options) {}
  // Declared before the reader, which holds a reference to it: built first, destroyed last.
  StrictXmlReader xml;
  OdsReader reader;
};

}  // namespace

XlsxResult<ImportedWorkbook> read_ods_content(std::string_view content, const OdsWalkOptions& options) {
  StrictXmlReader xml(content);
  OdsReader reader(xml, options);
  TB_TRY_STATUS(reader.read_content());
  return reader.take();
}

OdsContentReader::OdsContentReader(const OdsWalkOptions& options) : state_(std::make_unique<SliceWalk>(options)) {}
OdsContentReader::~OdsContentReader() = default;

XlsxStatus OdsContentReader::feed(std::string_view slice) {
  // The cast holds because the constructor makes no other kind of State.
  auto& walk = static_cast<SliceWalk&>(*state_);
  walk.xml.feed(slice);
  return walk.reader.read_content();
}

XlsxStatus OdsContentReader::feed_taking(std::string& slice, std::size_t at, const std::function<void()>& beside) {
  auto& walk = static_cast<SliceWalk&>(*state_);
  slice = walk.xml.feed_taking(std::move(slice), at);
  if (!beside) return walk.reader.read_content();
  // Only a pointer to the caller's function is kept. The first round of pieces takes it; otherwise
  // the guard below has it run, and no pointer outlives the call.
  walk.reader.run_beside(&beside);
  // Run by now whatever the walk did, a throw included: the job is the caller's, for these bytes.
  struct Ran {
    OdsReader& reader;
    ~Ran() { reader.run_beside(nullptr); }
  } ran{walk.reader};
  return walk.reader.read_content();
}

XlsxResult<ImportedWorkbook> OdsContentReader::finish() {
  auto& walk = static_cast<SliceWalk&>(*state_);
  // Marks the end of input first, so the walk that follows reads any row held back for more bytes
  // and then checks that the document is complete.
  walk.xml.finish();
  TB_TRY_STATUS(walk.reader.read_content());
  return walk.reader.take();
}

}  // namespace tabulon::xlsx
