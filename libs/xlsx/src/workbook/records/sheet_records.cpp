// Worksheet records after the cell data: merged ranges, hyperlinks, print options, margins,
// page setup, header and footer, page breaks.

#include "workbook/records/sheet_records.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "xml/text_numbers.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/styles_reader.hpp"

namespace tabulon::xlsx {

namespace {

void read_merges(const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& m : el.children) {
    if (m.name != "mergeCell") continue;
    auto ref = m.attr_raw("ref");
    if (!ref) continue;
    auto range = core::RangeRef::parse_a1(*ref);
    if (range && range->normalized().cell_count() > 1) sheet.merges.push_back(range->normalized());
  }
}

// The cap counts the hyperlink cells of the whole sheet: a file that splits its links over
// many `hyperlinks` elements gets no more than one that keeps them in one.
void read_hyperlinks(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                     SheetRecordState& state) {
  for (const XmlElement& h : el.children) {
    if (h.name != "hyperlink") continue;
    if (state.hyperlinks_capped) return;
    auto ref = h.attr_raw("ref");
    auto parsed = ref ? core::RangeRef::parse_a1(*ref) : std::nullopt;
    if (!parsed) continue;
    const core::RangeRef range = parsed->normalized();
    std::string target;
    if (auto id = h.attr_raw("id"))
      for (const Relationship& rel : state.rels)
        if (rel.id == *id) {
          target = rel.target;
          break;
        }
    const bool external = !target.empty();
    if (auto location = h.attr_raw("location"); location && !location->empty()) {
      if (external) {
        target += "#" + std::string(*location);
      } else {
        std::string_view rest = *location;
        while (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
        target = std::string(rest);
      }
    }
    if (target.empty()) continue;
    model::Hyperlink link{target, std::nullopt, external};
    if (auto tip = h.attr_raw("tooltip")) link.tooltip = std::string(*tip);
    for (std::uint32_t r = range.start.row; r <= range.end.row; ++r)
      for (std::uint32_t c = range.start.col; c <= range.end.col; ++c) {
        if (state.hyperlink_cells >= kMaxHyperlinkCells) {
          ctx.warn("sheet \"" + sheet.name + "\": hyperlinks past the first " +
                   std::to_string(kMaxHyperlinkCells) + " cells were dropped");
          state.hyperlinks_capped = true;
          return;
        }
        ++state.hyperlink_cells;
        sheet.hyperlinks[{r, c}] = link;
      }
  }
}

void read_margins(const XmlElement& el, model::PrintSettings& print) {
  static constexpr std::string_view kNames[] = {"left", "right", "top", "bottom", "header", "footer"};
  for (std::size_t i = 0; i < std::size(kNames); ++i)
    if (auto raw = el.attr_raw(kNames[i]))
      if (auto v = read_finite(*raw)) print.margins[i] = static_cast<float>(std::clamp(*v, 0.0, 50.0));
}

std::uint16_t fit_pages(const XmlElement& el, std::string_view key) {
  auto v = el.attr_u32(key);
  return static_cast<std::uint16_t>(v ? std::min<std::uint32_t>(*v, 32'767) : 1);
}

void read_page_setup(const XmlElement& el, const SheetRecordState& state, model::PrintSettings& print) {
  if (el.attr_raw("orientation") == std::optional<std::string_view>("landscape"))
    print.orientation = model::Orientation::Landscape;
  if (auto code = el.attr_u32("paperSize"))
    if (auto name = paper_size_name(*code)) print.paper = std::string(*name);
  if (auto scale = el.attr_f64("scale"))
    print.scale = static_cast<std::uint16_t>(std::clamp(*scale, 10.0, 400.0));
  bool fit = false;
  if (state.root != nullptr)
    if (const XmlElement* pr = state.root->child("sheetPr"))
      if (const XmlElement* setup = pr->child("pageSetUpPr")) fit = is_true(*setup, "fitToPage");
  if (fit) print.fit_to = std::pair{fit_pages(el, "fitToWidth"), fit_pages(el, "fitToHeight")};
}

std::string first_255(const XmlElement& el, std::string_view name) {
  const XmlElement* child = el.child(name);
  if (child == nullptr) return {};
  std::string_view text = child->text;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == 255)
      return std::string(text.substr(0, i));
  return std::string(text);
}

void read_header_footer(const XmlElement& el, model::PrintSettings& print) {
  print.header = first_255(el, "oddHeader");
  print.footer = first_255(el, "oddFooter");
  print.even_header = first_255(el, "evenHeader");
  print.even_footer = first_255(el, "evenFooter");
  print.first_header = first_255(el, "firstHeader");
  print.first_footer = first_255(el, "firstFooter");
  print.different_first = is_true(el, "differentFirst");
  print.different_odd_even = is_true(el, "differentOddEven");
  print.hf_scale_with_doc = !is_false(el, "scaleWithDoc");
  print.hf_align_with_margins = !is_false(el, "alignWithMargins");
}

std::vector<std::uint32_t> read_breaks(const XmlElement& el, std::uint32_t last) {
  std::vector<std::uint32_t> out;
  for (const XmlElement& brk : el.children)
    if (brk.name == "brk")
      if (auto id = brk.attr_u32("id"); id && *id >= 1 && *id <= last) out.push_back(*id);
  return out;
}

void read_edit_ranges(const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& r : el.children) {
    if (r.name != "protectedRange") continue;
    model::EditRange range;
    range.ranges = collect_ranges(r.attr_raw("sqref").value_or(""));
    if (range.ranges.empty()) continue;
    range.password = read_password_hash(r, "");
    range.title = text_attr(r, "name");
    if (auto sd = r.attr_raw("securityDescriptor")) range.security_descriptor = std::string(*sd);
    sheet.edit_ranges.push_back(std::move(range));
  }
}

void read_validations(const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& v : el.children)
    if (v.name == "dataValidation")
      if (auto rule = read_data_validation(v)) sheet.validations.push_back(std::move(*rule));
}

void read_sparkline_groups(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet) {
  for (const XmlElement& group : el.children) {
    if (group.name != "sparklineGroup") continue;
    const auto type = group.attr_raw("type");
    const model::SparklineKind kind = type == std::optional<std::string_view>("stacked")  ? model::SparklineKind::WinLoss
                                      : type == std::optional<std::string_view>("column") ? model::SparklineKind::Column
                                                                                          : model::SparklineKind::Line;
    model::Color color;
    if (const XmlElement* series = group.child("colorSeries")) color = read_color(*series, ctx.palette);
    const bool markers = is_true(group, "markers");
    const XmlElement* list = group.child("sparklines");
    if (list == nullptr) continue;
    for (const XmlElement& line : list->children) {
      if (line.name != "sparkline") continue;
      const XmlElement* sqref = line.child("sqref");
      if (sqref == nullptr) continue;
      auto at = core::parse_cell_prefix(core::trim_white_space(sqref->text));
      if (!at || !at->rest.empty()) continue;
      const XmlElement* f = line.child("f");
      sheet.sparklines.push_back({{at->row, at->col},
                                  f != nullptr ? std::string(core::trim_white_space(f->text)) : std::string(),
                                  kind, color, markers});
    }
  }
}

// Notes shown all the time say so only in the legacy drawing's shapes.
void mark_visible_notes(const XmlElement& el, std::size_t depth, model::Sheet& sheet) {
  if (depth > 256) return;
  for (const XmlElement& child : el.children) {
    if (child.name != "shape") {
      mark_visible_notes(child, depth + 1, sheet);
      continue;
    }
    const XmlElement* data = child.child("ClientData");
    if (data == nullptr || data->attr_raw("ObjectType") != std::optional<std::string_view>("Note")) continue;
    if (data->child("Visible") == nullptr) continue;
    const XmlElement* row = data->child("Row");
    const XmlElement* col = data->child("Column");
    if (row == nullptr || col == nullptr) continue;
    auto r = read_plain_unsigned<std::uint32_t>(core::trim_white_space(row->text));
    auto c = read_plain_unsigned<std::uint32_t>(core::trim_white_space(col->text));
    if (!r || !c) continue;
    auto it = sheet.comments.find({*r, *c});
    if (it != sheet.comments.end() && !it->second.threaded) it->second.visible = true;
  }
}

// One threaded-comments part: top comments first, then the replies to the ones it holds.
void read_threads(const WorkbookReadContext& ctx, const XmlElement& root, model::Sheet& sheet) {
  struct Reply {
    std::string parent, author, text, date;
  };
  std::map<std::string, core::CellRef> tops;
  std::vector<Reply> replies;
  for (const XmlElement& t : root.children) {
    if (t.name != "threadedComment") continue;
    auto ref = t.attr_raw("ref");
    auto at = ref ? core::CellRef::parse_a1(*ref) : std::nullopt;
    if (!at) continue;
    std::string author;
    if (auto person = t.attr_raw("personId"))
      if (auto it = ctx.persons.find(std::string(*person)); it != ctx.persons.end()) author = it->second;
    const XmlElement* text = t.child("text");
    std::string body = text != nullptr ? text->text : std::string();
    std::string date(t.attr_raw("dT").value_or(""));
    if (auto parent = t.attr_raw("parentId")) {
      replies.push_back({std::string(*parent), std::move(author), std::move(body), std::move(date)});
      continue;
    }
    if (auto id = t.attr_raw("id")) tops.emplace(std::string(*id), *at);
    model::Comment comment{std::move(author), std::move(body), {}, true, is_true(t, "done"), false, {}};
    if (!date.empty()) comment.dates.push_back(std::move(date));
    sheet.comments[*at] = std::move(comment);
  }
  for (Reply& reply : replies) {
    auto top = tops.find(reply.parent);
    if (top == tops.end()) continue;
    model::Comment& comment = sheet.comments[top->second];
    if (!reply.date.empty()) {
      comment.dates.resize(std::max(comment.dates.size(), comment.replies.size() + 1));
      comment.dates.push_back(std::move(reply.date));
    }
    comment.replies.emplace_back(std::move(reply.author), std::move(reply.text));
  }
}

}  // namespace

XlsxStatus read_notes(WorkbookReadContext& ctx, model::Sheet& sheet, std::span<const Relationship> rels) {
  for (const Relationship& rel : rels) {
    if (rel.type != "comments") continue;
    auto root = read_part_xml_or_warn(ctx.package, rel.target, ctx.warnings);
    if (!root) return std::unexpected(root.error());
    if (!*root) continue;
    std::vector<std::string> authors;
    if (const XmlElement* list = (*root)->child("authors"))
      for (const XmlElement& a : list->children)
        if (a.name == "author") authors.push_back(a.text);
    const XmlElement* comments = (*root)->child("commentList");
    if (comments == nullptr) continue;
    for (const XmlElement& c : comments->children) {
      if (c.name != "comment") continue;
      auto ref = c.attr_raw("ref");
      auto at = ref ? core::CellRef::parse_a1(*ref) : std::nullopt;
      if (!at) continue;
      model::Comment note;
      if (auto id = c.attr_u32("authorId"); id && *id < authors.size()) note.author = authors[*id];
      if (const XmlElement* text = c.child("text")) note.text = string_item_text(*text);
      // Notes often repeat their author as a first line "Author:".
      if (!note.author.empty() && note.text.starts_with(note.author + ":")) {
        note.text.erase(0, note.author.size() + 1);
        if (note.text.starts_with('\n')) note.text.erase(0, 1);
      }
      sheet.comments[*at] = std::move(note);
    }
  }
  for (const Relationship& rel : rels) {
    if (rel.type != "threadedComment") continue;
    auto root = read_part_xml_or_warn(ctx.package, rel.target, ctx.warnings);
    if (!root) return std::unexpected(root.error());
    if (*root) read_threads(ctx, **root, sheet);
  }
  if (sheet.comments.empty()) return {};
  // The drawing only says which notes stay shown: a missing or unreadable one costs nothing
  // worth a warning, and never the notes themselves.
  for (const Relationship& rel : rels) {
    if (rel.type != "vmlDrawing") continue;
    auto root = read_part_as_xml(ctx.package, rel.target);
    if (root && *root) mark_visible_notes(**root, 0, sheet);
  }
  return {};
}

bool read_sheet_record(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                       SheetRecordState& state) {
  model::PrintSettings& print = sheet.print;
  if (el.name == "mergeCells") {
    read_merges(el, sheet);
  } else if (el.name == "hyperlinks") {
    read_hyperlinks(ctx, el, sheet, state);
  } else if (el.name == "printOptions") {
    print.gridlines = is_true(el, "gridLines");
    print.headings = is_true(el, "headings");
    print.center_h = is_true(el, "horizontalCentered");
    print.center_v = is_true(el, "verticalCentered");
  } else if (el.name == "pageMargins") {
    read_margins(el, print);
  } else if (el.name == "pageSetup") {
    read_page_setup(el, state, print);
  } else if (el.name == "headerFooter") {
    read_header_footer(el, print);
  } else if (el.name == "rowBreaks") {
    print.row_breaks = read_breaks(el, core::kLastRow);
  } else if (el.name == "colBreaks") {
    print.col_breaks = read_breaks(el, core::kLastCol);
  } else if (el.name == "sheetProtection") {
    if (auto protection = read_sheet_protection(el)) sheet.protection = std::move(protection);
  } else if (el.name == "protectedRanges") {
    read_edit_ranges(el, sheet);
  } else if (el.name == "autoFilter") {
    sheet.autofilter = read_autofilter(ctx, el);
  } else if (el.name == "dataValidations") {
    read_validations(el, sheet);
  } else if (el.name == "extLst") {
    for (const XmlElement& ext : el.children)
      for (const XmlElement& child : ext.children)
        if (child.name == "dataValidations")
          read_validations(child, sheet);
        else if (child.name == "conditionalFormattings")
          merge_conditional_format_extensions(ctx, child, sheet, state);
        else if (child.name == "sparklineGroups")
          read_sparkline_groups(ctx, child, sheet);
  } else if (el.name == "conditionalFormatting") {
    read_conditional_formatting(ctx, el, sheet, state);
  } else {
    return false;
  }
  return true;
}

}  // namespace tabulon::xlsx
