// Writing kept content back: parts under names apart from the writer's own, their
// relationships re-pointed, the owners' relationships added with fresh ids, kept elements
// with their ids renamed, the kept VML drawing merged with the notes drawing, and the kept
// chart sheets placed among the worksheets while the model still suits them.

#include <algorithm>
#include <deque>
#include <limits>

#include "passthrough/passthrough.hpp"
#include "workbook/sheet_writer.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kVmlContentType = "application/vnd.openxmlformats-officedocument.vmlDrawing";
// The entries are matched as prefixes of the lower-cased part name, so a new one must be written
// in lower case. A part that matches keeps its own name while that name is free; any other kept
// part is renamed straight away.
constexpr std::string_view kKeepNamePrefixes[] = {
    "customxml/",         "docprops/custom.xml", "docprops/thumbnail", "customui/", "xl/externallinks/",
    "xl/xmlmaps.xml",     "xl/connections.xml",  "xl/querytables/", "xl/ctrlprops/",
    "xl/embeddings/",     "xl/activex/",         "xl/webextensions/", "xl/printersettings/",
    "xl/theme/themeoverride", "xl/customproperty"};

// The extension keeps its dot and is cut at the last one, so "xl/media/a.b.png" gives the folder
// "xl/media", the stem "a.b" and the extension ".png". A file name without a dot has an empty
// extension.
struct SplitName {
  std::string folder, stem, extension;
  bool has_folder = false;
};

SplitName split_name(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  SplitName out;
  std::string_view file = name;
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    out.folder = std::string(name.substr(0, slash));
    out.has_folder = true;
    file = name.substr(slash + 1);
  }
  if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos) {
    out.extension = std::string(file.substr(dot));
    out.stem = std::string(file.substr(0, dot));
  } else {
    out.stem = std::string(file);
  }
  return out;
}

// The relationships of a part sit in a "_rels" folder beside it: "xl/charts/chart1.xml" gives
// "xl/charts/_rels/chart1.xml.rels", and a name with no folder gives "_rels/" at the root. It has
// to be called with the name the part was finally written under, not the one it was read with.
std::string rels_part_name(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(name) + ".rels";
  return std::string(name.substr(0, slash)) + "/_rels/" + std::string(name.substr(slash + 1)) + ".rels";
}

// A name a package can carry: no control character, NUL or ":" (the archive and the content
// types would take such a name apart), and not empty.
bool storable_part_name(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || c == ':') return false;
  }
  return core::utf8_invalid_at(name) == std::string_view::npos;
}

// The name shown in a warning: control characters as "?".
std::string shown_name(std::string_view name) {
  std::string out;
  for (char ch : name) out += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F ? '?' : ch;
  std::string valid;
  core::append_repaired_utf8(valid, out);
  return valid;
}

// Names are claimed in package.kept_part_keys in lower case, so two names that differ only in case
// count as the same. The first "xl/embeddings/oleObject1.bin" keeps its name, and a second one
// becomes "xl/embeddings/oleObject1_1.bin" if the counter stood at 0. A part outside the listed
// prefixes, such as "xl/drawings/drawing1.xml", becomes "xl/drawings/kept1.xml" instead.
std::string choose_kept_part_name(PackageWriter& package, std::string_view name) {
  const std::string key = core::ascii_lower(name);
  const SplitName split = split_name(name);
  std::string base = "kept";
  for (std::string_view prefix : kKeepNamePrefixes) {
    if (!key.starts_with(prefix)) continue;
    if (package.kept_part_keys.insert(key).second) return std::string(name);
    base = split.stem + "_";
    break;
  }
  for (;;) {
    // The counter belongs to the package, so it runs on across sheets and is not reset for each
    // name. It stops at its maximum, where the candidate is returned even if it is taken; callers
    // therefore check has_part before writing.
    if (package.kept_name_counter < std::numeric_limits<std::uint32_t>::max()) ++package.kept_name_counter;
    std::string candidate = base + std::to_string(package.kept_name_counter) + split.extension;
    if (split.has_folder) candidate = split.folder + "/" + candidate;
    const bool fresh = package.kept_part_keys.insert(core::ascii_lower(candidate)).second;
    if (fresh || package.kept_name_counter == std::numeric_limits<std::uint32_t>::max()) return candidate;
  }
}

// External targets pass through as they are. An internal one is looked up by part_key, the same
// key write_kept_parts files names under, and comes back as an absolute path, so it holds wherever
// the owning part ended up. Nothing is returned when the part was not written, and callers then
// drop the relationship.
std::optional<std::string> kept_relationship_target(const Relationship& rel, const KeptPartNames& names) {
  if (rel.external) return rel.target;
  auto it = names.find(part_key(rel.target));
  if (it == names.end()) return std::nullopt;
  return "/" + it->second;
}

// The ids stay as read, unlike those given out by add_kept_relationships, because the owning
// part's own bytes are written unchanged and still refer to them. A relationship whose target was
// not written is skipped.
std::string kept_relationships_xml(std::span<const Relationship> rels, const KeptPartNames& names) {
  std::string out(kXmlDeclaration);
  out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const Relationship& rel : rels) {
    auto target = kept_relationship_target(rel, names);
    if (!target) continue;
    out += "<Relationship Id=\"" + xml_escape_attr(rel.id) + "\" Type=\"" + xml_escape_attr(rel.type) +
           "\" Target=\"" + xml_escape_attr(*target) + "\"";
    if (rel.external) out += " TargetMode=\"External\"";
    out += "/>";
  }
  return out + "</Relationships>";
}

// This takes two passes because parts may refer to later parts or to each other: every name must
// be settled before the first relationships part is built. The returned map holds just the parts
// that were written, and the owners' relationships must be resolved against it afterwards.
KeptPartNames write_kept_parts(PackageWriter& package, std::span<const KeptPart> parts) {
  KeptPartNames names;
  for (const KeptPart& part : parts) {
    const std::string key = part_key(part.name);
    // When two parts share a key the first one wins, and the later one is neither named nor
    // written.
    if (names.contains(key)) continue;
    std::string chosen = choose_kept_part_name(package, part.name);
    if (!storable_part_name(chosen) || package.has_part(chosen)) {
      // Never written under a name the archive cannot hold or that another part has.
      package.warnings.push_back("the kept part " + shown_name(part.name) +
                                 " was left out: its name cannot be stored in a package");
      // The empty name is a placeholder that stops a duplicate of this part from being tried and
      // warned about again. Such entries are erased before the second pass, so relationships to
      // the part resolve to nothing rather than to "/".
      names.emplace(key, std::string());
      continue;
    }
    names.emplace(key, std::move(chosen));
  }
  std::erase_if(names, [](const auto& entry) { return entry.second.empty(); });
  std::unordered_set<std::string> written;
  for (const KeptPart& part : parts) {
    auto it = names.find(part_key(part.name));
    if (it == names.end() || !written.insert(it->second).second) continue;
    package.add_part(it->second, part.content_type, std::string(*part.data));
    if (!part.relationships.empty())
      package.add_part(rels_part_name(it->second), std::nullopt, kept_relationships_xml(part.relationships, names));
  }
  return names;
}

// The result maps each id as read to the fresh one the owner handed out, for use when kept
// elements are rewritten. A relationship to an unwritten part gets no entry, which is how those
// elements later learn that their target is gone.
KeptRelationshipIds add_kept_relationships(Relationships& owner, std::span<const Relationship> rels,
                                           const KeptPartNames& names) {
  KeptRelationshipIds ids;
  for (const Relationship& rel : rels)
    if (auto target = kept_relationship_target(rel, names))
      ids.emplace(rel.id, owner.add(rel.type, *target, rel.external));
  return ids;
}

// The returned function holds a reference to the map, so the map must outlive it. An unknown id
// yields nothing rather than the old id, which might by now belong to another relationship of the
// same owner.
RelationshipIdMap map_relationship_id(const KeptRelationshipIds& ids) {
  return [&ids](std::string_view old) -> std::optional<std::string> {
    auto it = ids.find(std::string(old));
    if (it == ids.end()) return std::nullopt;
    return it->second;
  };
}

// ---- Chart sheets ----

bool same_sheet_name(std::string_view a, std::string_view b) {
  // Both names are cut to 31 characters because chart sheet entries are written with that cut. Two
  // names that differ only after the 31st character would clash in the file, so they count as
  // equal here.
  return core::eq_ignore_ascii_case(core::take_chars(a, 31), core::take_chars(b, 31));
}

const Relationship* find_rel_by_id(std::span<const Relationship> rels, std::string_view id) {
  for (const Relationship& rel : rels)
    if (rel.id == id) return &rel;
  return nullptr;
}

// Walks breadth first from the relationship's target through internal relationships and returns
// part keys. The target's own key is included even when no kept part has it, so callers must use
// the result as a filter over kept.parts and not as a list of existing parts.
std::unordered_set<std::string> reachable_kept_parts(const KeptContent& kept, const Relationship& rel) {
  std::unordered_map<std::string, const KeptPart*> by_key;
  for (const KeptPart& part : kept.parts) by_key.try_emplace(part_key(part.name), &part);
  std::unordered_set<std::string> result;
  std::deque<std::string> queue{part_key(rel.target)};
  while (!queue.empty()) {
    std::string key = std::move(queue.front());
    queue.pop_front();
    // A key already in the result is not expanded again, which ends the walk when parts refer to
    // each other in a circle.
    if (!result.insert(key).second) continue;
    if (auto it = by_key.find(key); it != by_key.end())
      for (const Relationship& r : it->second->relationships)
        if (!r.external) queue.push_back(part_key(r.target));
  }
  return result;
}

void collect_formula_texts(const XmlElement& element, std::vector<std::string>& out) {
  if (element.name == "f") {
    std::string_view text = core::trim_white_space(element.text);
    if (!text.empty()) out.emplace_back(text);
  }
  for (const XmlElement& child : element.children) collect_formula_texts(child, out);
}

// Why a kept chart sheet cannot be written with this model, or nothing when it can.
std::optional<std::string> chart_sheet_unwritable(const model::Workbook& workbook, const KeptContent& kept,
                                                  const KeptChartSheet& chart_sheet) {
  if (is_worksheet_name(workbook, chart_sheet.name)) return "a worksheet has its name";
  const Relationship* rel = find_rel_by_id(kept.relationships, chart_sheet.relationship_id);
  if (rel == nullptr) return "its part is missing";
  const std::unordered_set<std::string> reached = reachable_kept_parts(kept, *rel);
  std::vector<std::string> formulas;
  for (const KeptPart& part : kept.parts) {
    // Only parts reached from this chart sheet whose content type mentions "chart" are searched
    // for formulas. A part that does not parse adds none, so it does not keep the sheet from being
    // written.
    if (!reached.contains(part_key(part.name)) || part.content_type.find("chart") == std::string::npos) continue;
    if (auto root = parse_xml(*part.data)) collect_formula_texts(*root, formulas);
  }
  for (const std::string& formula : formulas)
    for (const std::string& name : formula_sheet_names(formula))
      if (!is_worksheet_name(workbook, name)) return "its charts refer to a sheet that no longer exists";
  return std::nullopt;
}

}  // namespace

bool is_worksheet_name(const model::Workbook& workbook, std::string_view name) {
  return std::any_of(workbook.sheets.begin(), workbook.sheets.end(),
                     [&](const auto& sheet) { return same_sheet_name(sheet->name, name); });
}

// Scans for "!" and returns the name before each, with duplicates kept.
// "(Sheet1!$A$1,'It''s'!$B$2)" gives "Sheet1" and "It's": the bracket and comma are stepped over,
// and "$A$1" is read as a word but dropped since no "!" follows it.
std::vector<std::string> formula_sheet_names(std::string_view formula) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const std::size_t n = formula.size();
  while (i < n) {
    std::string name;
    std::size_t end;
    if (formula[i] == '\'') {
      std::size_t j = i + 1;
      bool closed = false;
      while (j < n) {
        if (formula[j] == '\'') {
          // A doubled quote inside a quoted name stands for one quote and does not close it.
          if (j + 1 < n && formula[j + 1] == '\'') {
            name += '\'';
            j += 2;
            continue;
          }
          closed = true;
          break;
        }
        name += formula[j++];
      }
      // Without a closing quote the rest cannot be split reliably, so the scan ends and the names
      // found so far are returned.
      if (!closed) break;
      end = j + 1;
    } else {
      end = i;
      while (end < n && std::string_view(" !'(),").find(formula[end]) == std::string_view::npos) ++end;
      name = std::string(formula.substr(i, end - i));
    }
    if (end < n && formula[end] == '!') {
      // A name that starts with "[" points into another workbook, so it is not reported and is
      // never looked up among this workbook's sheets.
      if (!name.empty() && name.front() != '[') out.push_back(std::move(name));
      i = end + 1;
    } else {
      // A lone delimiter leaves end equal to i; stepping one character on is what keeps the loop
      // from standing still.
      i = end == i ? i + 1 : end;
    }
  }
  return out;
}

// The order matters: unwritable chart sheets are settled first, then the parts are written, then
// the relationships get their ids, and only then can the elements and chart sheet entries be given
// those ids. The root relationships are merely queued on the package here, for
// add_kept_package_relationships to pass on.
WorkbookKeptOutput write_workbook_kept_parts(const model::Workbook& workbook, Relationships& workbook_rels,
                                             PackageWriter& package) {
  WorkbookKeptOutput output;
  const KeptContent* kept = kept_content(workbook.passthrough);
  if (kept == nullptr) return output;

  std::vector<KeptChartSheet> written;
  std::unordered_set<std::string> dropped_ids;
  for (const KeptChartSheet& chart_sheet : kept->chart_sheets) {
    if (auto reason = chart_sheet_unwritable(workbook, *kept, chart_sheet)) {
      package.warnings.push_back("chart sheet \"" + chart_sheet.name + "\" was left out: " + *reason);
      dropped_ids.insert(chart_sheet.relationship_id);
    } else {
      written.push_back(chart_sheet);
    }
  }
  // Parts reached from a dropped chart sheet go with it, except those that a remaining workbook
  // relationship also reaches. If two chart sheets share an image and one is dropped, the image
  // stays while the dropped sheet's own chart goes.
  std::unordered_set<std::string> orphaned;
  for (const std::string& id : dropped_ids)
    if (const Relationship* rel = find_rel_by_id(kept->relationships, id))
      orphaned.merge(reachable_kept_parts(*kept, *rel));
  if (!orphaned.empty())
    for (const Relationship& rel : kept->relationships)
      if (!dropped_ids.contains(rel.id))
        for (const std::string& key : reachable_kept_parts(*kept, rel)) orphaned.erase(key);

  std::vector<KeptPart> parts;
  for (const KeptPart& part : kept->parts)
    if (!orphaned.contains(part_key(part.name))) parts.push_back(part);
  std::vector<Relationship> rels;
  for (const Relationship& rel : kept->relationships)
    if (!dropped_ids.contains(rel.id)) rels.push_back(rel);

  const KeptPartNames names = write_kept_parts(package, parts);
  const KeptRelationshipIds ids = add_kept_relationships(workbook_rels, rels, names);
  for (const Relationship& rel : kept->package_relationships) {
    auto target = kept_relationship_target(rel, names);
    if (!target) continue;
    package.root_relationships.push_back({std::string(), rel.type, *target, rel.external});
    // Whether the workbook changed since it was read is not known here: the note is always given.
    if (core::eq_ignore_ascii_case(relationship_kind(rel.type), "thumbnail"))
      package.warnings.push_back("the kept thumbnail may not show the workbook as it is now");
  }

  for (const KeptElement& element : kept->elements) {
    if (element.key != "externalReferences") continue;
    // A link whose part was not written would leave a dangling id: the element goes, said.
    if (auto text = rewrite_relationship_ids(element.xml, map_relationship_id(ids))) {
      // The trailing space keeps the wrapping "<externalReferences" tag from being counted as a
      // link.
      constexpr std::string_view kLink = "<externalReference ";
      for (std::size_t at = text->find(kLink); at != std::string::npos; at = text->find(kLink, at + 1))
        ++output.external_links;
      output.external_references += *text;
    } else {
      package.warnings.push_back("links to external workbooks were left out: a linked part could not be written");
    }
  }
  for (KeptChartSheet& chart_sheet : written) {
    auto it = ids.find(chart_sheet.relationship_id);
    if (it == ids.end()) {
      package.warnings.push_back("chart sheet \"" + chart_sheet.name + "\" was left out: its part could not be written");
      continue;
    }
    // The entry takes the fresh id in place of the one read, since the workbook's list of sheets
    // refers to chart sheets by it.
    chart_sheet.relationship_id = it->second;
    output.chart_sheets.push_back(std::move(chart_sheet));
  }
  return output;
}

// The XML comes back as kept, with no relationship ids renamed, so it suits elements that carry
// none. Those with ids, such as externalReferences, have to go through write_workbook_kept_parts.
std::string kept_workbook_elements(const model::Workbook& workbook, std::string_view key) {
  std::string out;
  if (const KeptContent* kept = kept_content(workbook.passthrough))
    for (const KeptElement& element : kept->elements)
      if (element.key == key) out += element.xml;
  return out;
}

// Must run after write_workbook_kept_parts, which fills the queue. The queue is cleared at the end
// so that a second call adds nothing twice.
void add_kept_package_relationships(Relationships& root_rels, PackageWriter& package) {
  for (const Relationships::Entry& entry : package.root_relationships)
    root_rels.add(entry.type, entry.target, entry.external);
  package.root_relationships.clear();
}

// Works on a copy, because the content passed in belongs to the model and must survive the save
// unchanged. The VML drawing and the anchors go together with the elements, as they draw the same
// controls.
std::shared_ptr<const KeptContent> kept_without_controls(const KeptContent& kept) {
  auto out = std::make_shared<KeptContent>(kept);
  out->vml_drawing.reset();
  out->drawing_anchors.clear();
  std::unordered_set<std::string> dropped_ids;
  std::erase_if(out->elements, [&](const KeptElement& element) {
    if (element.key != "controls" && element.key != "oleObjects") return false;
    (void)rewrite_relationship_ids(element.xml, [&](std::string_view id) {
      dropped_ids.emplace(id);
      return std::optional<std::string>(std::string(id));
    });
    return true;
  });
  std::erase_if(out->relationships, [&](const Relationship& rel) { return dropped_ids.contains(rel.id); });
  // What the remaining relationships reach stays; the rest belonged to what was dropped.
  std::unordered_set<std::string> reached;
  for (const Relationship& rel : out->relationships) reached.merge(reachable_kept_parts(kept, rel));
  for (const KeptObjectRelationships& object : out->object_relationships)
    for (const Relationship& rel : object.relationships) reached.merge(reachable_kept_parts(kept, rel));
  std::erase_if(out->parts, [&](const KeptPart& part) { return !reached.contains(part_key(part.name)); });
  return out;
}

std::string kept_drawing_anchors_xml(const KeptPartsContext& kept) {
  std::string out;
  if (kept.kept != nullptr)
    for (const std::string& anchor : kept.kept->drawing_anchors) out += anchor;
  return out;
}

// Settles what the sheet keeps, writes those parts and adds the sheet's relationships. The
// returned context carries the names and ids that the other sheet functions here rely on, so this
// has to come before them.
KeptPartsContext write_sheet_kept_parts(const model::Workbook& workbook, const model::Sheet& sheet,
                                        Relationships& sheet_rels, PackageWriter& package) {
  KeptPartsContext context;
  context.kept = kept_content(sheet.passthrough);
  if (context.kept == nullptr) return context;
  // A control linked to a sheet that is gone would point at nothing in the file.
  for (const std::string& formula : kept_control_formulas(*context.kept)) {
    const std::vector<std::string> names = formula_sheet_names(formula);
    // A formula that names no sheet passes, since it can only refer to cells that are still there.
    // One name without a worksheet is enough to drop all the controls and embedded objects of this
    // sheet, with a single warning.
    if (std::all_of(names.begin(), names.end(), [&](const std::string& name) { return is_worksheet_name(workbook, name); }))
      continue;
    package.warnings.push_back("sheet \"" + sheet.name +
                               "\": form controls and embedded objects were left out: they refer to a sheet that "
                               "no longer exists");
    context.adjusted = kept_without_controls(*context.kept);
    // The context owns the reduced copy through adjusted, while kept is a plain pointer into it,
    // so adjusted must live as long as kept is used.
    context.kept = context.adjusted.get();
    break;
  }
  // The parts of a table or chart deleted since the read go with it, unless something else
  // the sheet keeps reaches them too.
  std::unordered_set<std::uint32_t> objects;
  for (const model::Table& table : sheet.tables) objects.insert(table.id);
  for (const model::Chart& chart : sheet.charts) objects.insert(chart.id);
  std::unordered_set<std::string> orphaned, reached;
  // Each object's relationships go to one of two sets, depending on whether a table or chart with
  // its id is still on the sheet. Parts in both sets stay, because the reached keys are taken out
  // of the orphaned ones below, along with all that the sheet's own relationships and its VML
  // drawing reach.
  for (const KeptObjectRelationships& object : context.kept->object_relationships)
    for (const Relationship& rel : object.relationships)
      (objects.contains(object.object_id) ? reached : orphaned).merge(reachable_kept_parts(*context.kept, rel));
  for (const Relationship& rel : context.kept->relationships) reached.merge(reachable_kept_parts(*context.kept, rel));
  if (context.kept->vml_drawing)
    for (const Relationship& rel : context.kept->vml_drawing->relationships)
      reached.merge(reachable_kept_parts(*context.kept, rel));
  for (const std::string& key : reached) orphaned.erase(key);
  if (orphaned.empty()) {
    context.part_names = write_kept_parts(package, context.kept->parts);
  } else {
    std::vector<KeptPart> parts;
    for (const KeptPart& part : context.kept->parts)
      if (!orphaned.contains(part_key(part.name))) parts.push_back(part);
    context.part_names = write_kept_parts(package, parts);
  }
  context.relationship_ids = add_kept_relationships(sheet_rels, context.kept->relationships, context.part_names);
  return context;
}

std::optional<std::string> kept_page_setup_relationship_id(const KeptPartsContext& kept) {
  if (kept.kept == nullptr) return std::nullopt;
  for (const KeptElement& element : kept.kept->elements) {
    if (element.key != "pageSetup") continue;
    // For the key "pageSetup" the xml field holds the bare relationship id and no markup, which is
    // why it can be looked up directly.
    auto it = kept.relationship_ids.find(element.xml);
    if (it == kept.relationship_ids.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

// An element goes as a whole if its ids cannot all be renamed, so no markup is written that points
// at an absent part. Other elements with the same key are still written.
std::string kept_sheet_element_xml(const KeptPartsContext& kept, PackageWriter& package, std::string_view sheet_name,
                                   std::string_view key) {
  std::string out;
  if (kept.kept == nullptr) return out;
  for (const KeptElement& element : kept.kept->elements) {
    if (element.key != key) continue;
    if (auto text = rewrite_relationship_ids(element.xml, map_relationship_id(kept.relationship_ids)))
      out += *text;
    else
      package.warnings.push_back("sheet \"" + std::string(sheet_name) + "\": kept " + std::string(key) +
                                 " were left out: a part they refer to could not be written");
  }
  return out;
}

std::shared_ptr<const KeptRichValue> kept_rich_value_of(const model::Sheet& sheet, core::CellRef at,
                                                        const model::Cell& cell, const core::Value& written) {
  const KeptContent* kept = kept_content(sheet.passthrough);
  if (kept == nullptr || kept->value_links.empty()) return nullptr;
  // The binary search needs value_links sorted by cell position; out of order, links would be
  // missed without any sign.
  auto link = std::lower_bound(kept->value_links.begin(), kept->value_links.end(), at,
                               [](const KeptValueLink& l, core::CellRef wanted) { return l.at < wanted; });
  if (link == kept->value_links.end() || link->at != at) return nullptr;
  // The details describe the value the file holds for the formula as read: a cell whose
  // formula changed, or whose value is written otherwise than it was read, drops its link. A
  // recalculated #CALC! where the file held #VALUE! is written as that #VALUE! again, and the
  // details say what it stands for.
  const std::string_view formula = cell.formula ? std::string_view(cell.formula->text) : std::string_view();
  if (formula != link->formula || !(written == detail::stored_value_form(link->value))) return nullptr;
  // Details that name an error stand for that error only: a #SPILL! recalculated where the
  // file held a #CALC! gets details of its own.
  if (link->rich_value->error && !(cell.value.to_scalar() == core::Value::error(*link->rich_value->error))) return nullptr;
  return link->rich_value;
}

// The fresh ids are not returned, so nothing can be renamed to them, and targets that were not
// written are passed over. The objects are matched by id alone, against what the sheet held when
// it was read.
void add_kept_object_relationships(const KeptPartsContext& kept, std::uint32_t object_id, Relationships& rels) {
  if (kept.kept == nullptr) return;
  for (const KeptObjectRelationships& object : kept.kept->object_relationships)
    if (object.object_id == object_id)
      for (const Relationship& rel : object.relationships)
        if (auto target = kept_relationship_target(rel, kept.part_names)) rels.add(rel.type, *target, rel.external);
}

namespace {

void write_kept_vml_relationships(const KeptPartsContext& kept, std::span<const Relationship> rels,
                                  std::string_view written_name, PackageWriter& package) {
  if (rels.empty()) return;
  package.add_part(rels_part_name(written_name), std::nullopt, kept_relationships_xml(rels, kept.part_names));
}

constexpr std::string_view kShapeIdPrefix = "_x0000_s";

// The blocks of shape ids a legacy drawing uses: those its shapes' numbers fall in.
std::vector<std::uint64_t> vml_shape_blocks(std::string_view text) {
  std::vector<std::uint64_t> out;
  for (std::size_t at = text.find(kShapeIdPrefix); at != std::string_view::npos; at = text.find(kShapeIdPrefix, at + 1)) {
    std::size_t i = at + kShapeIdPrefix.size();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Reading stops after 18 digits, which always fit in 64 bits, so a very long number cannot
    // overflow the value.
    while (i < text.size() && digits < 18 && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits > 0) out.push_back(value / 1024);
  }
  return out;
}

}  // namespace

// Has to run before the first take_vml_block, or notes on an early sheet could be given a block
// that a later sheet's kept drawing already uses.
void reserve_kept_vml_blocks(const model::Workbook& workbook, PackageWriter& package) {
  for (const auto& sheet : workbook.sheets)
    if (const KeptContent* kept = kept_content(sheet->passthrough); kept != nullptr && kept->vml_drawing)
      for (std::uint64_t block : vml_shape_blocks(*kept->vml_drawing->data)) package.vml_blocks.insert(block);
}

// Returns the first free block from wanted upwards and claims it for the whole workbook. The
// search ends at the maximum divided by 1024, beyond which 1024 * block would overflow; that last
// block is returned even if it is taken.
std::uint64_t take_vml_block(PackageWriter& package, std::uint64_t wanted) {
  while (package.vml_blocks.contains(wanted) && wanted < std::numeric_limits<std::uint64_t>::max() / 1024) ++wanted;
  package.vml_blocks.insert(wanted);
  return wanted;
}

// With no kept drawing the notes go out as they came. Otherwise the kept drawing is the base and
// the note shapes are inserted before its closing tag, so both share the one part named
// notes_part, which is also where the kept drawing's relationships are filed.
std::string build_comments_vml(const KeptPartsContext& kept, std::string notes_vml, std::string_view notes_part,
                               PackageWriter& package) {
  if (kept.kept == nullptr || !kept.kept->vml_drawing) return notes_vml;
  const KeptPart& drawing = *kept.kept->vml_drawing;
  write_kept_vml_relationships(kept, drawing.relationships, notes_part, package);
  std::string text;
  core::append_repaired_utf8(text, *drawing.data);
  const std::size_t end = text.rfind("</xml>");
  if (end == std::string::npos) return notes_vml;

  // The notes take a block of their own past the kept shapes' and apart from every other
  // drawing's, so no two shapes of the workbook share an id.
  const std::vector<std::uint64_t> used = vml_shape_blocks(text);
  // If the kept shapes lie in blocks 1 and 2, the search starts at 3. If another sheet has claimed
  // 3, the notes get 4, and the first note's id becomes 4 * 1024 + 1 = 4097.
  const std::uint64_t past = used.empty() ? 1 : *std::max_element(used.begin(), used.end()) + 1;
  const std::uint64_t block = take_vml_block(package, past);

  std::string insert;
  // The shape type that notes use is copied over only if the kept drawing does not define it yet,
  // since a second definition would repeat its id.
  if (text.find("id=\"_x0000_t202\"") == std::string::npos) {
    const std::size_t start = notes_vml.find("<v:shapetype");
    const std::size_t close = start == std::string::npos ? start : notes_vml.find("</v:shapetype>", start);
    if (close != std::string::npos) insert += notes_vml.substr(start, close + 14 - start);
  }
  std::uint64_t k = 0;
  for (const auto& [start, finish] : vml_shape_ranges(notes_vml)) {
    ++k;
    std::string shape = notes_vml.substr(start, finish - start);
    // The test is written as a division so that it cannot overflow itself; past the limit the id
    // stays at the maximum instead of wrapping round to a small number already in use.
    const std::uint64_t id = block > (std::numeric_limits<std::uint64_t>::max() - k) / 1024
                                 ? std::numeric_limits<std::uint64_t>::max()
                                 : 1024 * block + k;
    const std::size_t attr = shape.find("id=\"_x0000_s");
    const std::size_t quote = attr == std::string::npos ? attr : shape.find('"', attr + 4);
    if (quote != std::string::npos)
      shape = shape.substr(0, attr + 4) + "_x0000_s" + std::to_string(id) + shape.substr(quote);
    insert += shape;
  }

  std::string head = text.substr(0, end);
  const std::size_t idmap = head.find("<o:idmap");
  const std::size_t data = idmap == std::string::npos ? idmap : head.find("data=\"", idmap);
  const std::size_t close = data == std::string::npos ? data : head.find('"', data + 6);
  if (close != std::string::npos) {
    // A drawing this writer saved lists the block already; listing it again would grow the
    // list with every save.
    const std::string listed = "," + head.substr(data + 6, close - data - 6) + ",";
    if (listed.find("," + std::to_string(block) + ",") == std::string::npos)
      head.insert(close, "," + std::to_string(block));
  }
  return head + insert + text.substr(end);
}

// Writes the kept drawing as a part of its own, with its bytes unchanged. The result is the id of
// the sheet's new relationship to it, or nothing when there is no drawing or its name cannot be
// used.
std::optional<std::string> write_kept_vml_part(const KeptPartsContext& kept, Relationships& sheet_rels,
                                               PackageWriter& package) {
  if (kept.kept == nullptr || !kept.kept->vml_drawing) return std::nullopt;
  const KeptPart& drawing = *kept.kept->vml_drawing;
  const std::string name = choose_kept_part_name(package, drawing.name);
  if (!storable_part_name(name) || package.has_part(name)) {
    package.warnings.push_back("the kept part " + shown_name(drawing.name) +
                               " was left out: its name cannot be stored in a package");
    return std::nullopt;
  }
  package.add_part(name, kVmlContentType, std::string(*drawing.data));
  write_kept_vml_relationships(kept, drawing.relationships, name, package);
  return sheet_rels.add_kind("vmlDrawing", "/" + name);
}

// Meant to be called for each place among the worksheets, with the entries whose relationship ids
// write_workbook_kept_parts has already replaced. next_sheet_id is advanced for each entry
// written, so the caller must go on numbering from it.
std::string write_kept_chart_sheet_entries(std::span<const KeptChartSheet> entries, std::size_t position,
                                           bool at_end, std::uint32_t& next_sheet_id) {
  std::string out;
  for (const KeptChartSheet& entry : entries) {
    // At the end every entry placed at or after position is written, not just exact matches. A
    // chart sheet read at position 5 is thus still written when only three worksheets remain.
    if (at_end ? entry.position < position : entry.position != position) continue;
    out += "<sheet name=\"" + xml_escape_attr(core::take_chars(entry.name, 31)) + "\" sheetId=\"" +
           std::to_string(next_sheet_id++) + "\"";
    if (entry.state == 1) out += " state=\"hidden\"";
    if (entry.state > 1) out += " state=\"veryHidden\"";
    out += " r:id=\"" + xml_escape_attr(entry.relationship_id) + "\"/>";
  }
  return out;
}

}  // namespace tabulon::xlsx
