// Notes and threaded comments of a worksheet, and which notes stay shown.

#include "workbook/records/sheet_records.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

// Notes shown all the time say so only in the legacy drawing's shapes; a thread's shape says
// it too when the thread was shown like a note.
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
    if (it != sheet.comments.end()) it->second.visible = true;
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
      // The whole text, with the "Author:" line many programs put first: it is part of what
      // the note shows, and a save writes it back.
      if (const XmlElement* text = c.child("text")) note.text = string_item_text(*text);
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

}  // namespace tabulon::xlsx
