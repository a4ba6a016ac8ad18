// Gathering what the model does not hold: the relationship walk under the import's budgets,
// the content types, the sheet level (query tables, printer settings, controls, embedded
// objects, the background picture) and the workbook level (custom XML, connections, XML maps,
// custom properties, chart sheets, external links, file version, calculation features).

#include <algorithm>
#include <deque>

#include "passthrough/passthrough.hpp"
#include "passthrough/xml_scan.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/model/formula.hpp"
#include "workbook/reader_helpers.hpp"
#include "workbook/worksheet_elements.hpp"
#include "tabulon/core/utf8.hpp"
#include "xml/xml_input.hpp"

namespace tabulon::xlsx {

namespace {

// Despite its name this limit caps [Content_Types].xml and the VML drawing read for controls, 16
// MiB each; relationships parts are read under the separate limit below.
constexpr std::uint64_t kRelationshipsLimit = 16'777'216;
// A relationships part is read whole up to the limit of any XML part, its count bounded by its
// bytes within the package's budget: a sheet with many links must not lose the rest.
constexpr std::uint64_t kRelationshipsPartLimit = 536'870'912;
// The cap of 64 MiB applies to one kept part, and to the drawing searched for control twins,
// whatever is left of the import's byte budget.
constexpr std::uint64_t kPartLimit = 67'108'864;
constexpr std::uint64_t kSheetLimit = 536'870'912;
// A walk's starting part has depth 0 and the test is "greater than", so depths 0 to 16 are
// accepted, seventeen levels in all.
constexpr std::size_t kMaxDepth = 16;
// Measured in source bytes from the start tag to the end tag of one child of the sheet's root, 4
// MiB at most.
constexpr std::size_t kMaxElementBytes = 4'194'304;
constexpr std::string_view kStrictPrefix = "http://purl.oclc.org/";
constexpr std::string_view kVmlType = "application/vnd.openxmlformats-officedocument.vmlDrawing";
constexpr std::string_view kTransitionalRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kCalcFeaturesUri = "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}";
constexpr std::string_view kCalcFeaturesNamespace =
    "http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures";

// A walk that meets an internal relationship of one of these kinds fails, because the part belongs
// to the model and a kept copy would compete with it. A kind the model starts to hold has to be
// added here. Case does not matter, as the comparisons ignore it.
constexpr std::string_view kModelledKinds[] = {
    "officedocument", "core-properties", "extended-properties", "worksheet", "chartsheet", "dialogsheet",
    "xlmacrosheet", "drawing", "chart", "chartex", "chartstyle", "chartcolorstyle", "chartusershapes", "table",
    "pivottable", "pivotcachedefinition", "pivotcacherecords", "comments", "vmldrawing", "threadedcomment",
    "person", "sharedstrings", "styles", "theme", "sheetmetadata", "calcchain", "vbaproject", "rdrichvalue",
    "rdrichvaluestructure", "rdrichvaluetypes", "rdrichvaluewebimage", "rdarray", "rdsupportingpropertybag",
    "rdsupportingpropertybagstructure", "richvaluerel", "slicer", "slicercache", "timeline", "timelinecache",
    "powerpivotdata"};

// These are subtracted from the modelled kinds while a chart sheet is walked, so that its drawing
// and charts are kept as bytes. Other modelled kinds, a table or comments for instance, still make
// that walk fail.
constexpr std::string_view kChartSheetExceptions[] = {"chartsheet", "drawing", "chart", "chartex",
                                                      "chartstyle", "chartcolorstyle", "chartusershapes"};

// The result is a view into the caller's string, so it must not outlive it. "//xl/a.xml" gives
// "xl/a.xml", and a name of slashes alone gives an empty view.
std::string_view strip_slashes(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return name;
}

// Compares just the last segment of the type, so two type addresses with different prefixes and
// the same ending count as one kind.
bool kind_is(const Relationship& rel, std::string_view kind) {
  return core::eq_ignore_ascii_case(relationship_kind(rel.type), kind);
}

// The first match wins and ids are compared exactly. The pointer refers into the caller's list, so
// it is valid until that list is changed or destroyed; null means there is no such id.
const Relationship* find_by_id(std::span<const Relationship> rels, std::string_view id) {
  for (const Relationship& rel : rels)
    if (rel.id == id) return &rel;
  return nullptr;
}

// Ids are unique within one owner, so an equal id is taken for the same relationship and the first
// is kept. Lists from different owners must not be merged through this, since both may use "rId1"
// for different targets.
void append_unique_relationship(std::vector<Relationship>& list, const Relationship& rel) {
  if (find_by_id(list, rel.id) == nullptr) list.push_back(rel);
}

// Walks one relationship alone into a scratch record sharing the owner's visited set.
std::optional<std::string> walk_into_scratch(GatherContext& gather, PackageReader& package, KeptContent& scratch,
                                             const Relationship& rel, std::unordered_set<std::string>& visited,
                                             std::span<const std::string_view> exceptions = {}) {
  // The one relationship is passed as a span of length one, without a copy. The return value
  // follows walk_kept_parts: empty means success, a text is the reason for failure.
  return walk_kept_parts(gather, package, scratch, std::span<const Relationship>(&rel, 1), visited, exceptions);
}

// ---- Sheet elements ----

struct Candidate {
  // The key is the name of the element that matters, which for alternate content is the inner one,
  // while the text is the whole element as it will be written back.
  std::string key, xml;
};

// The value of the first prefixed attribute whose local name is "id" (such as r:id).
std::optional<std::string> element_relationship_id(std::string_view tag) {
  auto attrs = detail::scan_attributes(tag);
  if (!attrs) return std::nullopt;
  for (const detail::RawAttribute& a : *attrs) {
    // For "r:id" the colon is at 1 and the rest is "id", so it matches; a plain "id" has no colon
    // and is passed over. The prefix itself is not checked, so a file may bind the relationships
    // namespace to another one.
    const std::size_t colon = a.name.find(':');
    if (colon != std::string_view::npos && a.name.substr(colon + 1) == "id") return std::string(a.value);
  }
  return std::nullopt;
}

// Turns one child of the sheet's root into a candidate, or drops it without a warning when its key
// is not a kept one. The first candidate for a key stays and later ones are ignored, so a key
// occurs once in the list.
void keep_sheet_element(std::vector<Candidate>& candidates, std::string_view text,
                        const std::vector<XmlNamespace>& namespaces, std::string_view local) {
  // Once cut out of the sheet the element no longer stands inside the root, so the prefixes the
  // root declared have to travel with it.
  std::string xml = declare_namespaces(text, namespaces);
  std::string key(local);
  if (local == "AlternateContent") {
    auto tree = parse_xml(xml);
    if (!tree) return;
    // The key comes from the first child of Choice, while the stored text remains the whole
    // AlternateContent. A Choice that holds controls is therefore filed under "controls" and
    // follows the same rules as a bare controls element.
    const XmlElement* choice = tree->child("Choice");
    if (choice == nullptr || choice->children.empty()) return;
    key = choice->children.front().name;
  }
  if (!is_kept_worksheet_element(key)) return;
  for (const Candidate& c : candidates)
    if (c.key == key) return;
  candidates.push_back({std::move(key), std::move(xml)});
}

// The drawing part's twins of the kept controls. The drawing itself is the model's; a twin is
// kept only while it refers to no other part.
void gather_control_twins(GatherContext& gather, PackageReader& package, std::string_view part,
                          const std::string& sheet, KeptContent& record, std::vector<std::string>& warnings) {
  // The sheet text already ends in a colon and a space, so the warning prefix is joined on
  // directly.
  const std::string dropped = sheet + "the drawing's copies of the controls were dropped: ";
  auto bytes = read_part_bytes(package, part, std::min<std::uint64_t>(gather.bytes_budget, kPartLimit));
  if (!bytes) {
    add_warning(warnings, dropped + (bytes.error().kind == XlsxErrorKind::TooLarge ? std::string("it is too large")
                                                                                   : bytes.error().display()));
    return;
  }
  if (!*bytes) return;  // the drawing reader says so
  std::string storage;
  auto decoded = detail::decode_xml_input(**bytes, storage);
  auto twins = decoded && core::utf8_invalid_at(*decoded) == std::string_view::npos
                   ? control_twin_anchors(*decoded)
                   : std::nullopt;
  if (!twins) {
    add_warning(warnings, dropped + "its XML is damaged");
    return;
  }
  for (std::string& twin : *twins) {
    bool refers = false;
    // The callback gives each id back unchanged, so the text keeps its ids; the call serves to
    // learn whether there are any. No result at all means the twin's XML could not be gone
    // through.
    const bool listed = rewrite_relationship_ids(twin, [&](std::string_view id) {
                          refers = true;
                          return std::optional<std::string>(std::string(id));
                        }).has_value();
    if (!listed || refers) {
      add_warning(warnings, dropped + (listed ? "they refer to other parts" : "its XML is damaged"));
      // A twin that refers elsewhere loses itself alone, and the next one is still tried. Running
      // out of budget below ends the loop instead.
      continue;
    }
    if (twin.size() > gather.bytes_budget) {
      add_warning(warnings, dropped + "it is too large");
      break;
    }
    // The size was compared with the budget just above, so this unsigned subtraction cannot wrap.
    gather.bytes_budget -= twin.size();
    record.drawing_anchors.push_back(std::move(twin));
  }
}

// A sheet's legacy drawing holds more than notes. It is read under the limit the notes reader
// reads it under, so a large drawing of notes alone is never taken for a loss.
bool has_legacy_drawing_shapes(PackageReader& package, std::span<const Relationship> rels) {
  // Looks at each internal VML drawing of the sheet, not just the one its legacyDrawing element
  // names. A true answer therefore means that the sheet is worth scanning; gather_sheet_elements
  // decides what is kept.
  for (const Relationship& rel : rels) {
    if (rel.external || !kind_is(rel, "vmlDrawing")) continue;
    auto bytes = read_part_bytes(package, rel.target, kSheetLimit);
    // One that cannot be read is looked at again, so its loss is said.
    if (!bytes || (*bytes && has_legacy_shapes(strip_note_shapes(**bytes)))) return true;
  }
  return false;
}

// Works in three stages: one scan of the sheet's XML collects candidates and the ids of its
// drawings and page setup, then the VML drawing is settled, then each candidate's parts are
// walked. The drawing comes before the candidates because controls and embedded objects are
// discarded when it cannot be kept. Failures become warnings and the sheet's import goes on.
void gather_sheet_elements(GatherContext& gather, PackageReader& package, std::string_view part,
                           std::string_view sheet_name, const std::vector<Relationship>& rels, KeptContent& record,
                           std::unordered_set<std::string>& visited, std::vector<std::string>& warnings) {
  const std::string sheet = "sheet \"" + std::string(sheet_name) + "\": ";
  const std::string unreadable = sheet + "controls and embedded objects could not be read and were dropped";
  auto bytes = read_part_bytes(package, part, kSheetLimit);
  if (!bytes || !*bytes) {
    add_warning(warnings, unreadable);
    return;
  }
  // The scan works on slices of the decoded text, so the bytes and this storage must both live
  // until it has ended. What goes into the candidates is copied into strings of their own.
  std::string storage;
  auto decoded = detail::decode_xml_input(**bytes, storage);
  if (!decoded || core::utf8_invalid_at(*decoded) != std::string_view::npos) {
    add_warning(warnings, unreadable);
    return;
  }
  const std::string_view text = *decoded;

  std::vector<XmlNamespace> namespaces;
  std::optional<std::string> drawing_id, anchors_id, page_setup_id;
  std::vector<Candidate> candidates;
  detail::XmlScanner scanner(text);
  std::size_t depth = 0;
  bool root_seen = false;
  // The child of the root being skipped or kept: its start and name.
  std::size_t child_begin = 0;
  std::string_view child_local;
  while (auto token = scanner.next()) {
    using Kind = detail::ScanToken::Kind;
    if (token->kind == Kind::Other) continue;
    const std::string_view tag = text.substr(token->begin, token->end - token->begin);
    // Tokens before the root's start tag are passed over. A root written as an empty element has
    // no children, so the scan ends there with nothing found.
    if (!root_seen) {
      if (token->kind != Kind::Start) {
        if (token->kind == Kind::Empty) break;
        continue;
      }
      root_seen = true;
      depth = 1;
      // Only the root's declarations are gathered; they are what keep_sheet_element adds to each
      // element it cuts out.
      namespaces = declared_namespaces(tag);
      continue;
    }
    // Depth 1 means directly inside the root. Names are tested here alone, so a "drawing" nested
    // deeper in another element is never mistaken for the sheet's own.
    if (depth == 1) {
      if (token->kind == Kind::End) break;  // the root's end
      const std::string_view local = detail::scan_local_name(token->name);
      if (local == "legacyDrawing") drawing_id = element_relationship_id(tag);
      if (local == "drawing") anchors_id = element_relationship_id(tag);
      if (local == "pageSetup") page_setup_id = element_relationship_id(tag);
      // An empty element opens no level, so depth stays at 1. Of these a picture alone is worth
      // keeping, as its relationship id is an attribute; an empty controls or oleObjects element
      // lists nothing.
      if (token->kind == Kind::Empty) {
        if (local == "picture") keep_sheet_element(candidates, tag, namespaces, local);
        continue;
      }
      child_begin = token->begin;
      child_local = local;
      depth = 2;
      continue;
    }
    if (token->kind == Kind::Start) ++depth;
    // The decrement runs for end tags alone, because the test on the left is evaluated first. For
    // a child holding one nested element, depth goes 2, 3, 2, 1, and reaching 1 marks the child's
    // own end tag, so the slice from child_begin to this token is the whole element.
    if (token->kind == Kind::End && --depth == 1) {
      const std::size_t size = token->end - child_begin;
      // Alternate content is let through here without knowing what it wraps; keep_sheet_element
      // parses it and decides by the inner name.
      const bool candidate = is_kept_worksheet_element(child_local) || child_local == "AlternateContent";
      if (candidate && size <= kMaxElementBytes) {
        keep_sheet_element(candidates, text.substr(child_begin, size), namespaces, child_local);
      } else if (candidate) {
        // Too large to keep: said, never passed over in silence.
        const std::string what = child_local == "AlternateContent"   ? "alternate content"
                               : child_local == "customProperties" ? "custom properties"
                                                                   : std::string(child_local);
        add_warning(warnings, sheet + what + " were dropped: it is too large");
      }
    }
  }
  // The scanner also stops when the XML is damaged, and then the candidates found so far may be
  // incomplete, so none of them is used.
  if (scanner.failed()) {
    add_warning(warnings, unreadable);
    return;
  }

  // Page setup is the model's, so just its link to the printer settings is kept: the element
  // stored under "pageSetup" holds the relationship id where other elements hold XML. Code that
  // reads the record's elements has to tell the two apart.
  if (page_setup_id) {
    for (const Relationship& rel : rels) {
      if (rel.id != *page_setup_id) continue;
      if (kind_is(rel, "printerSettings")) {
        if (auto reason = walk_into_scratch(gather, package, record, rel, visited))
          add_warning(warnings, sheet + "printer settings were dropped: " + *reason);
        else
          record.elements.push_back({"pageSetup", rel.id});
      }
      // Ids are unique in the sheet's relationships, so the search ends at the first match
      // whatever its kind.
      break;
    }
  }

  // Controls and embedded objects need the drawing that shows them; buttons and other legacy
  // shapes may live in it alone, as older programs write them. Pictures and custom properties
  // stand alone.
  const auto drawn = [](const Candidate& c) { return c.key == "controls" || c.key == "oleObjects"; };
  // Taken before any candidate is erased, since it decides below whether a missing drawing is a
  // loss worth a warning.
  const bool has_controls = std::any_of(candidates.begin(), candidates.end(), drawn);
  bool legacy_shapes = false;
  if (has_controls || drawing_id) {
    std::optional<std::string> reason;
    const Relationship* drawing = nullptr;
    if (drawing_id)
      if (const Relationship* rel = find_by_id(rels, *drawing_id); rel != nullptr && !rel->external) drawing = rel;
    std::optional<std::string> data;
    bool missing = false;
    // A legacyDrawing element whose id is unknown or points outside the package counts as no
    // drawing.
    if (drawing == nullptr) {
      reason = "the sheet has no VML drawing";
    } else if (gather.bytes_budget == 0) {
      reason = "it is too large";
    } else {
      auto read = read_part_bytes(package, drawing->target, std::min<std::uint64_t>(gather.bytes_budget, kRelationshipsLimit));
      // A successful read without content means the part is absent, which is kept apart from a
      // failed read: without controls an absent drawing passes in silence, whereas one that exists
      // but cannot be read is reported.
      missing = read && !*read;
      if (!read)
        reason = read.error().kind == XlsxErrorKind::TooLarge ? std::string("it is too large") : read.error().display();
      else if (missing)
        reason = drawing->target + " is missing";
      else
        data = std::move(**read);
    }
    // Without controls, a drawing that is missing or holds notes alone loses nothing here: the
    // notes are the notes writer's.
    const bool wanted = has_controls || (data ? has_legacy_shapes(strip_note_shapes(*data)) : drawing != nullptr && !missing);
    std::vector<Relationship> drawing_rels;
    // The walk writes to a scratch record because the relationships belong to the VML drawing and
    // not to the sheet. Only the scratch parts are moved to the sheet's record; the relationships
    // go along with vml_drawing.
    KeptContent scratch;
    if (wanted && !reason) {
      // The drawing is charged at its full size, before the note shapes are taken out.
      gather.bytes_budget -= std::min<std::uint64_t>(gather.bytes_budget, data->size());
      if (core::utf8_invalid_at(*data) != std::string_view::npos) {
        reason = "the VML drawing is not UTF-8";
      } else {
        data = strip_note_shapes(*data);
        auto read = read_kept_relationships(package, drawing->target);
        if (!read) {
          reason = read.error();
        } else {
          drawing_rels = std::move(*read);
          // External relationships lead to no part, so they are left out of the walk, but they
          // stay in drawing_rels and are kept with the drawing.
          std::vector<Relationship> internal;
          for (const Relationship& r : drawing_rels)
            if (!r.external) internal.push_back(r);
          reason = walk_kept_parts(gather, package, scratch, internal, visited);
        }
      }
    }
    // Without its drawing a control or embedded object cannot be shown, so those candidates go
    // too; pictures and custom properties stay. The erasure has to come before the loop below,
    // which would otherwise keep them.
    if (wanted && reason) {
      add_warning(warnings, sheet + "controls and embedded objects were dropped: " + *reason);
      std::erase_if(candidates, drawn);
    } else if (wanted) {
      legacy_shapes = has_legacy_shapes(*data);
      for (KeptPart& p : scratch.parts) record.parts.push_back(std::move(p));
      record.vml_drawing = KeptPart{drawing->target, std::string(kVmlType), std::move(drawing_rels),
                                    std::make_shared<const std::string>(std::move(*data))};
    }
  }

  for (Candidate& candidate : candidates) {
    // Ids are collected in the order the element uses them and may repeat. That is harmless:
    // walk_kept_parts skips a part already kept and adds a relationship once per id.
    std::vector<std::string> ids;
    std::optional<std::string> reason;
    const bool listed = rewrite_relationship_ids(candidate.xml, [&](std::string_view id) {
                          ids.emplace_back(id);
                          return std::optional<std::string>(std::string(id));
                        }).has_value();
    std::vector<Relationship> targets;
    if (!listed) {
      reason = "its XML is damaged";
    } else {
      for (const std::string& id : ids) {
        const Relationship* rel = find_by_id(rels, id);
        if (rel == nullptr) {
          reason = "it refers to a missing relationship";
          break;
        }
        targets.push_back(*rel);
      }
    }
    // All targets are walked in one call, so an element is kept with everything it refers to or
    // not at all. An element without ids walks nothing and succeeds.
    if (!reason) reason = walk_kept_parts(gather, package, record, targets, visited);
    if (reason)
      add_warning(warnings, sheet + candidate.key + " were dropped: " + *reason);
    else
      record.elements.push_back({candidate.key, std::move(candidate.xml)});
  }

  // Asks the record and not the candidates, because a candidate may have failed its walk in the
  // loop above.
  const bool shown_later = std::any_of(record.elements.begin(), record.elements.end(), [](const KeptElement& e) {
    return e.key == "controls" || e.key == "oleObjects";
  });
  // The drawing's twins are sought only when controls, embedded objects or legacy shapes have been
  // kept, since a twin alone would have nothing to stand for.
  if (shown_later || legacy_shapes) {
    add_warning(warnings, sheet + "embedded objects and form controls are not shown; they are kept for saving");
    if (anchors_id)
      if (const Relationship* rel = find_by_id(rels, *anchors_id); rel != nullptr && !rel->external)
        gather_control_twins(gather, package, rel->target, sheet, record, warnings);
  } else {
    record.vml_drawing.reset();
  }
}

// ---- Workbook elements ----

std::string external_references_xml(std::span<const std::string> ids) {
  std::string out = "<externalReferences xmlns:r=\"" + std::string(kTransitionalRelationships) + "\">";
  for (const std::string& id : ids) out += "<externalReference r:id=\"" + xml_escape_attr(id) + "\"/>";
  return out + "</externalReferences>";
}

// Rebuilt from a fixed list of attributes in a fixed order; an attribute that is absent is left
// out, and others in the source are not carried over.
std::string file_version_xml(const XmlElement& element) {
  std::string out = "<fileVersion";
  for (std::string_view name : {"appName", "lastEdited", "lowestEdited", "rupBuild", "codeName"})
    if (auto value = element.attr_raw(name)) out += " " + std::string(name) + "=\"" + xml_escape_attr(*value) + "\"";
  return out + "/>";
}

std::string calc_features_xml(const XmlElement& features) {
  std::string out = "<ext uri=\"" + std::string(kCalcFeaturesUri) + "\" xmlns:xcalcf=\"" +
                    std::string(kCalcFeaturesNamespace) + "\"><xcalcf:calcFeatures>";
  for (const XmlElement* feature : features.children_named("feature"))
    if (auto name = feature->attr_raw("name")) out += "<xcalcf:feature name=\"" + xml_escape_attr(*name) + "\"/>";
  return out + "</xcalcf:calcFeatures></ext>";
}

// The position is the number of worksheets that precede the chart sheet, and the state is 0 for
// visible, 1 for hidden and 2 for veryHidden.
struct ChartSheetEntry {
  std::string name, id;
  std::size_t position = 0;
  std::uint8_t state = 0;
};

// The flags run parallel to the workbook's sheet entries. An entry is returned only if it did not
// become a worksheet and its id leads to a chartsheet relationship in the given list, so a caller
// using that same list will find each id again.
std::vector<ChartSheetEntry> chart_sheet_entries(const XmlElement& workbook, std::span<const Relationship> rels,
                                                 const std::vector<bool>& became_worksheet) {
  std::vector<ChartSheetEntry> out;
  const XmlElement* sheets = workbook.child("sheets");
  if (sheets == nullptr) return out;
  // The index counts all sheet entries and must advance before any continue, or the flags would
  // slip against the entries. With worksheet, chart, worksheet, the chart sheet gets position 1;
  // an index past the flags counts as not a worksheet.
  std::size_t index = 0, worksheets = 0;
  for (const XmlElement* entry : sheets->children_named("sheet")) {
    const bool worksheet = index < became_worksheet.size() && became_worksheet[index];
    ++index;
    if (worksheet) {
      ++worksheets;
      continue;
    }
    const auto id = entry->attr_raw("id");
    if (!id) continue;
    const Relationship* rel = find_by_id(rels, *id);
    if (rel == nullptr || !kind_is(*rel, "chartsheet")) continue;
    const auto state = entry->attr_raw("state");
    out.push_back({std::string(entry->attr_raw("name").value_or("")), std::string(*id), worksheets,
                   state == std::optional<std::string_view>("veryHidden") ? std::uint8_t{2}
                   : state == std::optional<std::string_view>("hidden")   ? std::uint8_t{1}
                                                                          : std::uint8_t{0}});
  }
  return out;
}

}  // namespace

// Gives null for an empty handle and also for a passthrough of another type, so callers need one
// test. The pointer does not own the record; the handle must stay alive while it is used.
const KeptContent* kept_content(const std::shared_ptr<const model::Passthrough>& handle) noexcept {
  return dynamic_cast<const KeptContent*>(handle.get());
}

std::string_view relationship_kind(std::string_view type) noexcept {
  const std::size_t slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

bool relationship_kind_in(const Relationship& rel, std::span<const std::string_view> kinds) noexcept {
  const std::string_view kind = relationship_kind(rel.type);
  return std::any_of(kinds.begin(), kinds.end(),
                     [&](std::string_view k) { return core::eq_ignore_ascii_case(kind, k); });
}

// An external relationship has no part in the package, so it is never modelled, whatever its kind.
// The exceptions are looked at last and can only take kinds away from the modelled ones.
bool is_modelled_relationship(const Relationship& rel, std::span<const std::string_view> exceptions) noexcept {
  if (rel.external) return false;
  if (!relationship_kind_in(rel, kModelledKinds)) return false;
  return !relationship_kind_in(rel, exceptions);
}

// An entry for the exact part goes before the default for its extension. The extension is sought
// in the file name alone: "xl/a.b/data" has no dot after its last slash and so gets no type. The
// lookup itself does not fold case, while the defaults are stored in lower case.
std::optional<std::string> GatherContext::content_type(std::string_view key) const {
  if (auto it = override_types.find(std::string(key)); it != override_types.end()) return it->second;
  const std::size_t slash = key.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  if (auto it = default_types.find(std::string(file.substr(dot + 1))); it != default_types.end()) return it->second;
  return std::nullopt;
}

// Has to run before the other gathering functions, as they rely on the types and switches set
// here. Without readable content types gathering is turned off, because a kept part could not be
// given its type again.
GatherContext read_gather_context(PackageReader& package) {
  GatherContext gather;
  if (auto root = read_kept_relationships(package, "")) {
    for (const Relationship& rel : *root)
      if (rel.type.starts_with(kStrictPrefix)) {
        gather.strict = true;
        gather.enabled = false;
      }
  }
  auto bytes = read_part_bytes(package, "[Content_Types].xml", kRelationshipsLimit);
  if (!bytes || !*bytes) {
    gather.enabled = false;
    return gather;
  }
  auto types = parse_xml(**bytes);
  if (!types) {
    gather.enabled = false;
    return gather;
  }
  for (const XmlElement& child : types->children)
    if (child.name == "Default")
      if (auto ext = child.attr_raw("Extension"), type = child.attr_raw("ContentType"); ext && type)
        gather.default_types[core::ascii_lower(*ext)] = std::string(*type);
  for (const XmlElement& child : types->children)
    if (child.name == "Override")
      if (auto name = child.attr_raw("PartName"), type = child.attr_raw("ContentType"); name && type)
        gather.override_types[part_key(*name)] = std::string(*type);
  return gather;
}

// Reads the relationships of one part, or of the package itself when the name is empty. A part
// without a relationships file gives an empty list, not an error; an error means the file exists
// but could not be read or parsed.
std::expected<std::vector<Relationship>, std::string> read_kept_relationships(PackageReader& package,
                                                                             std::string_view part) {
  part = strip_slashes(part);
  const std::size_t slash = part.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view() : part.substr(0, slash));
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  // "xl/worksheets/sheet1.xml" becomes "xl/worksheets/_rels/sheet1.xml.rels", a part at the top
  // such as "a.xml" becomes "_rels/a.xml.rels", and the empty name becomes "_rels/.rels".
  const std::string rels_name =
      folder.empty() ? "_rels/" + std::string(file) + ".rels" : folder + "/_rels/" + std::string(file) + ".rels";
  auto bytes = read_part_bytes(package, rels_name, kRelationshipsPartLimit);
  if (!bytes) return std::unexpected(bytes.error().display());
  if (!*bytes) return std::vector<Relationship>();
  auto root = parse_xml(**bytes);
  if (!root) return std::unexpected(rels_name + ": " + root.error().display());
  std::vector<Relationship> out;
  for (const XmlElement& child : root->children) {
    if (child.name != "Relationship") continue;
    auto id = child.attr_raw("Id");
    auto target = child.attr_raw("Target");
    if (!id || !target) continue;
    Relationship rel;
    rel.id = std::string(*id);
    rel.type = std::string(child.attr_raw("Type").value_or(""));
    auto mode = child.attr_raw("TargetMode");
    rel.external = mode && mode->size() == 8 && core::eq_ignore_ascii_case(*mode, "External");
    // An external target is kept as written, since it is not a path in the package. An internal
    // one is resolved against the folder of the part that owns the relationship, not that of the
    // relationships file.
    rel.target = rel.external ? std::string(*target) : resolve_part_target(folder, *target);
    out.push_back(std::move(rel));
  }
  return out;
}

// Gathers the parts reached from the start relationships, breadth first, and adds them to the
// owner. The parts and relationships are handed over at the very end, so a failed call leaves the
// owner as it was. Each start is walked and charged to the budgets in turn, and one failure fails
// the whole call.
std::optional<std::string> walk_kept_parts(GatherContext& gather, PackageReader& package, KeptContent& owner,
                                           std::span<const Relationship> start,
                                           std::unordered_set<std::string>& visited,
                                           std::span<const std::string_view> exceptions) {
  // Keys are added to the owner's set as walks succeed and taken out again when a later one
  // fails, so a call costs what it keeps, not the size of everything kept before it.
  std::vector<std::string> added;
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    for (const std::string& key : added) visited.erase(key);
    return reason;
  };
  std::unordered_set<std::string>& seen = visited;
  std::vector<KeptPart> gathered;
  for (const Relationship& first : start) {
    // An external start has nothing to read but is still added to the owner's relationships at the
    // end.
    if (first.external) continue;
    if (is_modelled_relationship(first, exceptions))
      return fail("it refers to " + std::string(relationship_kind(first.type)));
    std::deque<std::pair<std::string, std::size_t>> queue{{first.target, 0}};
    // Holds the keys met in this start's walk, which stops cycles: if A refers to B and B to A,
    // the second A is passed over. They join the visited set only once the walk has succeeded, so
    // parts of a failed one can still be kept by a later call.
    std::unordered_set<std::string> walked;
    std::vector<KeptPart> parts;
    std::uint64_t total = 0;
    while (!queue.empty()) {
      auto [name, depth] = std::move(queue.front());
      queue.pop_front();
      const std::string key = part_key(name);
      // A part kept earlier for the same owner is skipped and costs no budget again, so two
      // elements can share one image.
      if (seen.contains(key) || !walked.insert(key).second) continue;
      if (depth > kMaxDepth) return fail("its relationships are nested too deeply");
      if (parts.size() >= gather.parts_budget) return fail("it has too many parts");
      auto type = gather.content_type(key);
      if (!type) return fail(name + " has no content type");
      auto bytes = read_part_bytes(package, name, kPartLimit);
      if (!bytes) return fail(bytes.error().display());
      if (!*bytes) return fail(name + " is missing");
      // If the sum wraps it comes out smaller than before and is replaced by the largest value,
      // which then exceeds any smaller budget instead of passing as a small total.
      total = total + (*bytes)->size() < total ? UINT64_MAX : total + (*bytes)->size();
      if (total > gather.bytes_budget) return fail("it is too large");
      auto rels = read_kept_relationships(package, name);
      if (!rels) return fail(rels.error());
      for (const Relationship& rel : *rels) {
        if (rel.external) continue;
        // Tested before the target is queued, so one reference to a modelled part, at whatever
        // depth, gives up the whole content rather than keeping it with a dangling link.
        if (is_modelled_relationship(rel, exceptions)) return fail("it refers to " + std::string(relationship_kind(rel.type)));
        queue.emplace_back(rel.target, depth + 1);
      }
      parts.push_back({std::move(name), std::move(*type), std::move(*rels),
                       std::make_shared<const std::string>(std::move(**bytes))});
    }
    gather.bytes_budget -= std::min(gather.bytes_budget, total);
    gather.parts_budget -= std::min<std::uint64_t>(gather.parts_budget, parts.size());
    for (KeptPart& part : parts) {
      // The key is made from the name before the part is moved into the list, as the move empties
      // the name. Only keys that were new are noted, so a later failure does not remove those of
      // earlier calls.
      if (std::string key = part_key(part.name); seen.insert(key).second) added.push_back(std::move(key));
      gathered.push_back(std::move(part));
    }
  }
  for (KeptPart& part : gathered) owner.parts.push_back(std::move(part));
  for (const Relationship& rel : start) append_unique_relationship(owner.relationships, rel);
  return std::nullopt;
}

std::shared_ptr<const KeptContent> gather_sheet_passthrough(GatherContext& gather, PackageReader& package,
                                                           const model::Sheet& read_sheet, std::string_view part,
                                                           const SheetObjectsRead& read,
                                                           std::vector<std::string>& warnings) {
  if (!gather.enabled) return nullptr;
  const std::string_view sheet_name = read_sheet.name;
  const std::span<const ObjectPart> objects = read.objects;
  const std::string sheet = "sheet \"" + std::string(sheet_name) + "\": ";
  auto rels = read_kept_relationships(package, part);
  if (!rels) {
    add_warning(warnings, sheet + "relationships could not be read (" + rels.error() + "); unmodelled content was dropped");
    return nullptr;
  }
  auto record = std::make_shared<KeptContent>();
  // One set serves the whole sheet, so its query tables, objects and elements keep a shared part
  // once. It starts empty for each sheet.
  std::unordered_set<std::string> visited;
  for (const Relationship& rel : *rels) {
    if (!kind_is(rel, "tableSingleCells") && !kind_is(rel, "queryTable")) continue;
    if (auto reason = walk_into_scratch(gather, package, *record, rel, visited))
      add_warning(warnings, sheet + std::string(relationship_kind(rel.type)) + " was dropped: " + *reason);
  }
  // A table's query table and a chart's theme override are related from the object's part.
  static constexpr std::string_view kObjectKinds[] = {"queryTable", "themeOverride"};
  for (const ObjectPart& object : objects) {
    auto object_rels = read_kept_relationships(package, object.part);
    if (!object_rels) continue;  // the object's reader has said what it could not read
    KeptObjectRelationships kept_rels{object.object_id, {}};
    for (const Relationship& rel : *object_rels) {
      if (!relationship_kind_in(rel, kObjectKinds)) continue;
      // These ids belong to the object's part and could clash with the sheet's, so the scratch
      // relationships are not merged into the record; the relationship is stored under the
      // object's id instead.
      KeptContent scratch;
      if (auto reason = walk_into_scratch(gather, package, scratch, rel, visited)) {
        add_warning(warnings, sheet + std::string(relationship_kind(rel.type)) + " was dropped: " + *reason);
        continue;
      }
      for (KeptPart& p : scratch.parts) record->parts.push_back(std::move(p));
      kept_rels.relationships.push_back(rel);
    }
    if (!kept_rels.relationships.empty()) record->object_relationships.push_back(std::move(kept_rels));
  }
  static constexpr std::string_view kElementKinds[] = {"oleObject", "ctrlProp",        "control",       "image",
                                                       "package",   "printerSettings", "customProperty"};
  // The sheet's XML is scanned a second time only if a relationship hints at something to keep.
  // The legacy drawing is read last, when no kind has matched, because that costs reading and
  // examining a part.
  if (std::any_of(rels->begin(), rels->end(), [](const Relationship& r) { return relationship_kind_in(r, kElementKinds); }) ||
      has_legacy_drawing_shapes(package, *rels))
    gather_sheet_elements(gather, package, part, sheet_name, *rels, *record, visited, warnings);
  // A link holds the cell as read, so a save can tell whether the cell changed since.
  for (const ValueLinkRead& link : read.value_links) {
    const std::optional<model::Cell> cell = read_sheet.cells.get(link.at.row, link.at.col);
    if (!cell) continue;
    record->value_links.push_back(
        {link.at, cell->value, cell->formula ? cell->formula->text : std::string(), link.rich_value});
  }
  // The links come in the order they were read; sorting puts them in cell order for whoever looks
  // them up by position.
  std::sort(record->value_links.begin(), record->value_links.end(),
            [](const KeptValueLink& a, const KeptValueLink& b) { return a.at < b.at; });
  if (record->empty()) return nullptr;
  return record;
}

std::shared_ptr<const KeptContent> gather_workbook_passthrough(GatherContext& gather, PackageReader& package,
                                                              std::string_view workbook_part,
                                                              const XmlElement& workbook,
                                                              const std::vector<bool>& became_worksheet,
                                                              std::vector<std::string>& warnings) {
  // Relationships that cannot be read count as none, so nothing that depends on them is found,
  // while the package's properties and the file version are still gathered.
  auto rels = read_kept_relationships(package, workbook_part);
  const std::vector<Relationship> book_rels = rels ? std::move(*rels) : std::vector<Relationship>();
  const std::vector<ChartSheetEntry> chart_sheets = chart_sheet_entries(workbook, book_rels, became_worksheet);
  // The chart sheets are listed before this test so that their loss is named even when nothing is
  // kept.
  if (!gather.enabled) {
    for (const ChartSheetEntry& entry : chart_sheets)
      add_warning(warnings, "chart sheet \"" + entry.name + "\" was skipped and is not kept on save");
    if (gather.strict)
      add_warning(warnings,
                  "unmodelled content of a Strict Open XML workbook (custom XML, links, controls\u2026) is not kept on save");
    return nullptr;
  }
  auto record = std::make_shared<KeptContent>();
  std::unordered_set<std::string> visited;

  if (auto root = read_kept_relationships(package, "")) {
    static constexpr std::string_view kPackageKinds[] = {"custom-properties", "webextensiontaskpanes", "extensibility",
                                                         "thumbnail"};
    for (const Relationship& rel : *root) {
      if (!relationship_kind_in(rel, kPackageKinds)) continue;
      // Package relationships have their own ids, separate from the workbook's, so they go to a
      // list of their own and only the parts are shared.
      KeptContent scratch;
      if (auto reason = walk_into_scratch(gather, package, scratch, rel, visited)) {
        add_warning(warnings, std::string(relationship_kind(rel.type)) + " was dropped: " + *reason);
        continue;
      }
      for (KeptPart& p : scratch.parts) record->parts.push_back(std::move(p));
      for (const Relationship& r : scratch.relationships) record->package_relationships.push_back(r);
    }
  }

  static constexpr std::string_view kWorkbookKinds[] = {"customXml", "connections", "xmlMaps"};
  for (const Relationship& rel : book_rels) {
    if (!relationship_kind_in(rel, kWorkbookKinds)) continue;
    if (auto reason = walk_into_scratch(gather, package, *record, rel, visited))
      add_warning(warnings, std::string(relationship_kind(rel.type)) + " part " + rel.target + " was dropped: " + *reason);
  }

  for (const ChartSheetEntry& entry : chart_sheets) {
    // This cannot be null: chart_sheet_entries returns only ids it found in the same list.
    const Relationship* rel = find_by_id(book_rels, entry.id);
    std::optional<std::string> reason = walk_into_scratch(gather, package, *record, *rel, visited, kChartSheetExceptions);
    if (reason)
      add_warning(warnings, "chart sheet \"" + entry.name + "\" was dropped: " + *reason);
    else
      record->chart_sheets.push_back({entry.name, entry.id, entry.position, entry.state});
  }

  if (const XmlElement* refs = workbook.child("externalReferences")) {
    std::vector<std::string> ids;
    for (const XmlElement* ref : refs->children_named("externalReference"))
      if (auto id = ref->attr_raw("id")) ids.emplace_back(*id);
    if (!ids.empty()) {
      std::optional<std::string> reason;
      std::vector<Relationship> links;
      // The links are kept all together or not at all. Formulas name an external workbook by its
      // place in this list, [1] being the first, so leaving one out would turn the later
      // references to the wrong workbook.
      for (const std::string& id : ids) {
        const Relationship* rel = find_by_id(book_rels, id);
        if (rel == nullptr) {
          reason = "a link has no part";
          break;
        }
        links.push_back(*rel);
      }
      if (!reason) reason = walk_kept_parts(gather, package, *record, links, visited);
      if (reason) {
        add_warning(warnings, "links to external workbooks were dropped: " + *reason);
      } else {
        record->elements.push_back({"externalReferences", external_references_xml(ids)});
        add_warning(warnings, "links to external workbooks were kept; they are not followed or refreshed");
      }
    }
  }
  if (const XmlElement* version = workbook.child("fileVersion"))
    record->elements.push_back({"fileVersion", file_version_xml(*version)});
  if (const XmlElement* ext_list = workbook.child("extLst")) {
    for (const XmlElement* ext : ext_list->children_named("ext")) {
      if (!core::eq_ignore_ascii_case(ext->attr_raw("uri").value_or(""), kCalcFeaturesUri)) continue;
      if (const XmlElement* features = ext->child("calcFeatures"))
        record->elements.push_back({"ext", calc_features_xml(*features)});
      // The first extension with this uri settles the matter, even when it holds no calcFeatures
      // element.
      break;
    }
  }
  // Null stands for nothing kept, so callers need not examine an empty record.
  if (record->empty()) return nullptr;
  return record;
}

}  // namespace tabulon::xlsx
