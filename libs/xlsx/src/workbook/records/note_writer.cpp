// Notes and threaded comments of a worksheet: the comments part (every comment as a note,
// replies folded into its text), the threaded-comments part, and the note drawing that gives
// each note its box and says which notes stay shown. Replies and a resolved mark on a plain
// note have no place of their own: the save says so.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/sheet_writer.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

constexpr std::string_view kCommentsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
constexpr std::string_view kThreadedType = "application/vnd.ms-excel.threadedcomments+xml";
constexpr std::string_view kThreadedRelType =
    "http://schemas.microsoft.com/office/2017/10/relationships/threadedComment";

std::string hex12(std::uint64_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%012llX",
                static_cast<unsigned long long>(value & 0xFFFF'FFFF'FFFFull));
  return buf;
}

std::string thread_entry_id(std::size_t sheet_index, std::uint64_t counter) {
  char sheet[16];
  std::snprintf(sheet, sizeof sheet, "%08llX",
                static_cast<unsigned long long>(sheet_index & 0xFFFF'FFFFull));
  return std::string("{") + sheet + "-0000-4000-8001-" + hex12(counter) + "}";
}

std::uint32_t person_index(PackageWriter& package, const std::string& author) {
  for (std::size_t i = 0; i < package.persons.size(); ++i)
    if (package.persons[i] == author) return static_cast<std::uint32_t>(i);
  package.persons.push_back(author);
  return static_cast<std::uint32_t>(package.persons.size() - 1);
}

// A date written only in the one form readers accept; anything else is left out.
bool valid_thread_date(std::string_view d) {
  if (d.size() < 19 || d.size() > 40) return false;
  auto digit = [&](std::size_t i) { return d[i] >= '0' && d[i] <= '9'; };
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == 'd' ? !digit(i) : d[i] != kShape[i]) return false;
  for (std::size_t i = kShape.size(); i < d.size(); ++i)
    if (!digit(i) && std::string_view("+-.:Z").find(d[i]) == std::string_view::npos) return false;
  return true;
}

std::string note_shape(std::uint64_t block, std::size_t k, core::CellRef at, bool visible) {
  const std::string r = std::to_string(at.row);
  const std::string c = std::to_string(at.col);
  std::string out = "<v:shape id=\"_x0000_s" + std::to_string(block * 1024 + k + 1) +
                    "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;"
                    "margin-top:1.5pt;width:108pt;height:59.25pt;z-index:" +
                    std::to_string(k + 1) + ";visibility:" + (visible ? "visible" : "hidden") +
                    "\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
                    "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
                    "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div>"
                    "</v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>"
                    "<x:Anchor>";
  out += std::to_string(std::uint64_t{at.col} + 1) + ", 15, " + r + ", 2, " +
         std::to_string(std::uint64_t{at.col} + 3) + ", 15, " + std::to_string(std::uint64_t{at.row} + 4) +
         ", 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + r + "</x:Row><x:Column>" + c +
         "</x:Column>";
  if (visible) out += "<x:Visible/>";
  out += "</x:ClientData></v:shape>";
  return out;
}

}  // namespace

void write_notes(std::size_t sheet_index, const model::Sheet& sheet, PackageWriter& package,
                 Relationships& rels, const KeptPartsContext& kept, std::string& out) {
  if (sheet.comments.empty()) {
    if (auto id = write_kept_vml_part(kept, rels, package)) out += "<legacyDrawing r:id=\"" + *id + "\"/>";
    return;
  }
  const std::uint32_t n = ++package.comment_sets;
  // Merged with a kept drawing, the notes take a block of their own there instead.
  const bool merged = kept.kept != nullptr && kept.kept->vml_drawing;
  const std::uint64_t block = merged ? n : take_vml_block(package, n);

  // Identifiers of every threaded entry, in cell order: the comment, then its replies.
  std::uint64_t counter = 0;
  std::vector<std::string> authors;
  std::vector<std::uint32_t> author_of;
  std::string list, threads, shapes;
  bool any_threaded = false;
  std::size_t k = 0;
  // A note (unlike a thread) has no place in the package for replies or a resolved mark.
  std::size_t replied_notes = 0, resolved_notes = 0;
  core::CellRef first_replied, first_resolved;
  for (const auto& [at, comment] : sheet.comments) {
    if (!comment.threaded && !comment.replies.empty() && replied_notes++ == 0) first_replied = at;
    if (!comment.threaded && comment.resolved && resolved_notes++ == 0) first_resolved = at;
    std::vector<std::string> ids;
    if (comment.threaded) {
      any_threaded = true;
      for (std::size_t e = 0; e <= comment.replies.size(); ++e) ids.push_back(thread_entry_id(sheet_index, ++counter));
    }
    const std::string name = comment.threaded ? "tc=" + ids.front() : comment.author;
    std::uint32_t author = 0;
    while (author < authors.size() && authors[author] != name) ++author;
    if (author == authors.size()) authors.push_back(name);

    std::string body = comment.text;
    for (const auto& [who, text] : comment.replies) body += "\n" + who + ": " + text;
    list += "<comment ref=\"" + at.to_a1() + "\" authorId=\"" + std::to_string(author) + "\"";
    if (comment.threaded) list += " shapeId=\"0\" xr:uid=\"" + ids.front() + "\"";
    list += "><text><r>" + write_t_element(body) + "</r></text></comment>";

    for (std::size_t e = 0; e < ids.size(); ++e) {
      const std::string& who = e == 0 ? comment.author : comment.replies[e - 1].first;
      const std::string& text = e == 0 ? comment.text : comment.replies[e - 1].second;
      threads += "<threadedComment ref=\"" + at.to_a1() + "\"";
      if (e < comment.dates.size() && valid_thread_date(comment.dates[e]))
        threads += " dT=\"" + xml_escape_attr(comment.dates[e]) + "\"";
      threads += " personId=\"{00000000-0000-4000-8002-" + hex12(person_index(package, who)) + "}\" id=\"" + ids[e] + "\"";
      if (e > 0) threads += " parentId=\"" + ids.front() + "\"";
      if (e == 0 && comment.resolved) threads += " done=\"1\"";
      threads += "><text>" + xml_escape_text(text) + "</text></threadedComment>";
    }
    shapes += note_shape(block, k++, at, comment.visible);
  }

  auto notes = [](std::size_t count, core::CellRef first) {
    return count == 1 ? "the note at " + first.to_a1()
                      : std::to_string(count) + " notes (the first at " + first.to_a1() + ")";
  };
  if (replied_notes > 0)
    package.warnings.push_back("on sheet \"" + sheet.name + "\", the replies to " + notes(replied_notes, first_replied) +
                               " were saved as part of " + (replied_notes == 1 ? "its" : "their") +
                               " text: only threaded comments keep replies");
  if (resolved_notes > 0)
    package.warnings.push_back("on sheet \"" + sheet.name + "\", " + notes(resolved_notes, first_resolved) + " " +
                               (resolved_notes == 1 ? "was saved without its" : "were saved without their") +
                               " resolved mark: only threaded comments keep it");

  std::string part(kXmlDeclaration);
  part += any_threaded
              ? "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                "mc:Ignorable=\"xr\" xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\">"
              : "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  part += "<authors>";
  for (const std::string& a : authors) part += "<author>" + xml_escape_text(a) + "</author>";
  part += "</authors><commentList>" + list + "</commentList></comments>";
  const std::string number = std::to_string(n);
  package.add_part("xl/comments" + number + ".xml", kCommentsType, std::move(part));

  if (any_threaded) {
    std::string text(kXmlDeclaration);
    text += "<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\" "
            "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
            threads + "</ThreadedComments>";
    const std::string file = "threadedComment" + number + ".xml";
    package.add_part("xl/threadedComments/" + file, kThreadedType, std::move(text));
    rels.add_type(kThreadedRelType, "../threadedComments/" + file);
  }

  package.add_default("vml", "application/vnd.openxmlformats-officedocument.vmlDrawing");
  std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\">"
      "<o:idmap v:ext=\"edit\" data=\"" + std::to_string(block) + "\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" "
      "coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
      "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>" + shapes + "</xml>";
  const std::string vml_name = "xl/drawings/vmlDrawing" + number + ".vml";
  vml = build_comments_vml(kept, std::move(vml), vml_name, package);
  package.add_part(vml_name, std::nullopt, std::move(vml));

  rels.add_kind("comments", "../comments" + number + ".xml");
  out += "<legacyDrawing r:id=\"" + rels.add_kind("vmlDrawing", "../drawings/vmlDrawing" + number + ".vml") + "\"/>";
}

std::string persons_xml(const std::vector<std::string>& persons) {
  std::string out(kXmlDeclaration);
  out += "<personList xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\" "
         "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (std::size_t k = 0; k < persons.size(); ++k) {
    const std::string e = xml_escape_attr(persons[k]);
    out += "<person displayName=\"" + e + "\" id=\"{00000000-0000-4000-8002-" + hex12(k) +
           "}\" userId=\"" + e + "\" providerId=\"None\"/>";
  }
  out += "</personList>";
  return out;
}

}  // namespace tabulon::xlsx::detail
