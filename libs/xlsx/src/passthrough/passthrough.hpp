// Package content the model does not hold (custom XML, connections, external links, controls,
// embedded objects, printer settings, chart sheets...), kept byte for byte when a package is
// read and written back when it is saved.
//
//   GatherContext gather = read_gather_context(package);
//   sheet.passthrough = gather_sheet_passthrough(gather, package, "xl/worksheets/sheet1.xml", "Data", warnings);
//   ...
//   KeptPartsContext kept = write_sheet_kept_parts(sheet, sheet_rels, writer);
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "package/package_writer.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// One kept part: its name as reached, content type, every relationship (full type URIs) and
/// its bytes, shared so that copies never copy them.
struct KeptPart {
  std::string name;
  std::string content_type;
  std::vector<Relationship> relationships;
  std::shared_ptr<const std::string> data;
};

/// A kept element of the workbook or a worksheet part, ready to be written back.
struct KeptElement {
  std::string key;
  std::string xml;
};

/// The kept relationships of one table or chart part of a sheet (query tables, theme
/// overrides), by the object's id; their parts are among the sheet's kept parts.
struct KeptObjectRelationships {
  std::uint32_t object_id = 0;
  std::vector<Relationship> relationships;
};

/// A cell's link to a kept rich value, with the cell as read: the link is written only while
/// the cell still holds that value and formula.
struct KeptValueLink {
  core::CellRef at;
  core::Value value;
  std::string formula;  ///< the formula's text, "" for none
  std::shared_ptr<const KeptRichValue> rich_value;
};

struct KeptChartSheet {
  std::string name;
  std::string relationship_id;
  std::size_t position = 0;  ///< worksheets before it in the file read
  std::uint8_t state = 0;    ///< 0 visible, 1 hidden, 2 very hidden
};

/// What a workbook or one sheet keeps. Relationships here carry full type URIs.
struct KeptContent final : model::Passthrough {
  std::vector<Relationship> package_relationships;
  std::vector<Relationship> relationships;
  std::vector<KeptPart> parts;
  std::vector<KeptElement> elements;
  std::vector<KeptChartSheet> chart_sheets;
  std::optional<KeptPart> vml_drawing;
  /// The drawing part's twins of the legacy drawing's controls (top-level anchors in
  /// alternate content), each declaring the namespaces it uses.
  std::vector<std::string> drawing_anchors;
  std::vector<KeptObjectRelationships> object_relationships;
  std::vector<KeptValueLink> value_links;   ///< a sheet's, by cell in row order
  std::optional<KeptPart> rich_value_types;  ///< the workbook's rich-value types part

  [[nodiscard]] bool empty() const noexcept {
    return package_relationships.empty() && relationships.empty() && parts.empty() && elements.empty() &&
           chart_sheets.empty() && !vml_drawing && drawing_anchors.empty() && object_relationships.empty() &&
           value_links.empty() && !rich_value_types;
  }
};

/// The kept record behind a model handle, or null.
[[nodiscard]] const KeptContent* kept_content(const std::shared_ptr<const model::Passthrough>& handle) noexcept;

// ---- Reading ----

/// The text after the last "/" of a relationship type.
[[nodiscard]] std::string_view relationship_kind(std::string_view type) noexcept;
/// The relationship's kind equals one of the kinds, ignoring ASCII case.
[[nodiscard]] bool relationship_kind_in(const Relationship& rel, std::span<const std::string_view> kinds) noexcept;
/// An internal relationship of a kind the model holds (and not one of the exceptions).
[[nodiscard]] bool is_modelled_relationship(const Relationship& rel,
                                            std::span<const std::string_view> exceptions = {}) noexcept;

/// Content types, the budgets every walk of one import shares, and whether keeping happens.
struct GatherContext {
  std::unordered_map<std::string, std::string> default_types;   ///< lower-case extension
  std::unordered_map<std::string, std::string> override_types;  ///< part key
  std::uint64_t bytes_budget = 268'435'456;
  std::uint64_t parts_budget = 4'096;
  bool enabled = true;
  bool strict = false;

  [[nodiscard]] std::optional<std::string> content_type(std::string_view key) const;
};

[[nodiscard]] GatherContext read_gather_context(PackageReader& package);

/// The relationships of a part with full types ("" for the package's own), or why not.
[[nodiscard]] std::expected<std::vector<Relationship>, std::string> read_kept_relationships(PackageReader& package,
                                                                                          std::string_view part);

/// Keeps the parts the starting relationships reach, all or none; nothing on success, else
/// the reason.
[[nodiscard]] std::optional<std::string> walk_kept_parts(GatherContext& gather, PackageReader& package,
                                                         KeptContent& owner, std::span<const Relationship> start,
                                                         std::unordered_set<std::string>& visited,
                                                         std::span<const std::string_view> exceptions = {});

/// A table or chart read from a sheet: its object id and the part it was read from.
struct ObjectPart {
  std::uint32_t object_id = 0;
  std::string part;
};

/// A cell read with a link to a kept rich value.
struct ValueLinkRead {
  core::CellRef at;
  std::shared_ptr<const KeptRichValue> rich_value;
};

/// What a sheet's reading found for its kept content: its tables and charts, whose query
/// tables and theme overrides are kept with them, and its cells' links to kept rich values.
struct SheetObjectsRead {
  std::span<const ObjectPart> objects;
  std::span<const ValueLinkRead> value_links;
};

/// A sheet's kept content, or null; losses go to `warnings` as sentences.
[[nodiscard]] std::shared_ptr<const KeptContent> gather_sheet_passthrough(GatherContext& gather,
                                                                          PackageReader& package,
                                                                          const model::Sheet& sheet,
                                                                          std::string_view part,
                                                                          const SheetObjectsRead& read,
                                                                          std::vector<std::string>& warnings);

/// The workbook's kept content, or null. `became_worksheet` tells, per `sheet` entry of the
/// workbook part, whether it was read as a worksheet.
[[nodiscard]] std::shared_ptr<const KeptContent> gather_workbook_passthrough(
    GatherContext& gather, PackageReader& package, std::string_view workbook_part, const XmlElement& workbook,
    const std::vector<bool>& became_worksheet, std::vector<std::string>& warnings);

/// Rewrites the value of every attribute in the relationships namespace through `map`
/// (nothing back fails the whole fragment); nothing when the fragment cannot be rewritten.
using RelationshipIdMap = std::function<std::optional<std::string>(std::string_view)>;
[[nodiscard]] std::optional<std::string> rewrite_relationship_ids(std::string_view fragment,
                                                                  const RelationshipIdMap& map);

/// A namespace declared on a part's root element.
struct XmlNamespace {
  std::string prefix, uri;
};
/// The prefixed namespaces a start tag declares (those that can be written back as read).
[[nodiscard]] std::vector<XmlNamespace> declared_namespaces(std::string_view tag);
/// The element with the namespaces its start tag does not declare itself added to it.
[[nodiscard]] std::string declare_namespaces(std::string_view element, std::span<const XmlNamespace> namespaces);

/// The `v:shape` elements of a VML text as byte ranges, in order.
[[nodiscard]] std::vector<std::pair<std::size_t, std::size_t>> vml_shape_ranges(std::string_view text);
/// The VML text without the shapes of notes.
[[nodiscard]] std::string strip_note_shapes(std::string_view text);
/// The VML text holds a legacy object (a control, button, embedded object or drawn shape).
[[nodiscard]] bool has_legacy_shapes(std::string_view vml) noexcept;
/// The top-level alternate-content elements of a drawing part that carry controls' twins
/// (an anchor whose shape names its legacy shape), namespaces declared; nothing when damaged.
[[nodiscard]] std::optional<std::vector<std::string>> control_twin_anchors(std::string_view drawing);
/// The formulas kept controls carry (cell links, list ranges, macros), unescaped.
[[nodiscard]] std::vector<std::string> kept_control_formulas(const KeptContent& kept);

// ---- Writing ----

/// The names kept parts are written under in this save, by part key of the name read.
using KeptPartNames = std::unordered_map<std::string, std::string>;
/// New relationship ids by old id, for one owner.
using KeptRelationshipIds = std::unordered_map<std::string, std::string>;

/// What one worksheet's writing needs of its kept content.
struct KeptPartsContext {
  KeptPartNames part_names;
  KeptRelationshipIds relationship_ids;
  const KeptContent* kept = nullptr;
  std::shared_ptr<const KeptContent> adjusted;  ///< what `kept` points at when the save left part out
};

/// The workbook-level writing: the kept parts and workbook relationships (call before
/// anything else joins `workbook_rels`), the external-references text and the chart-sheet
/// entries to place.
struct WorkbookKeptOutput {
  std::string external_references;
  std::size_t external_links = 0;  ///< links written: formulas name them [1] to [n]
  std::vector<KeptChartSheet> chart_sheets;
};
[[nodiscard]] WorkbookKeptOutput write_workbook_kept_parts(const model::Workbook& workbook,
                                                           Relationships& workbook_rels, PackageWriter& package);
/// The kept workbook elements of that key, joined.
[[nodiscard]] std::string kept_workbook_elements(const model::Workbook& workbook, std::string_view key);
/// Moves the queued kept package relationships into `_rels/.rels`.
void add_kept_package_relationships(Relationships& root_rels, PackageWriter& package);

/// The sheet's kept parts and relationships; its controls are left out, said, when they refer
/// to a sheet the workbook no longer has.
[[nodiscard]] KeptPartsContext write_sheet_kept_parts(const model::Workbook& workbook, const model::Sheet& sheet,
                                                      Relationships& sheet_rels, PackageWriter& package);
/// The kept content without its controls, embedded objects and legacy drawing, and without the
/// parts only they reach.
[[nodiscard]] std::shared_ptr<const KeptContent> kept_without_controls(const KeptContent& kept);
/// The kept twins of the controls, for the sheet's drawing part.
[[nodiscard]] std::string kept_drawing_anchors_xml(const KeptPartsContext& kept);
[[nodiscard]] std::optional<std::string> kept_page_setup_relationship_id(const KeptPartsContext& kept);
/// The sheet's kept element of that name (`picture`, `controls`...), its relationship ids
/// renamed for this save; nothing, said, when a part it refers to could not be written.
[[nodiscard]] std::string kept_sheet_element_xml(const KeptPartsContext& kept, PackageWriter& package,
                                                 std::string_view sheet_name, std::string_view key);
/// The kept rich value of the cell at `at`, while the cell holds the formula it was read with
/// and its value is written as it was read (`written`, a value in stored form); null otherwise.
[[nodiscard]] std::shared_ptr<const KeptRichValue> kept_rich_value_of(const model::Sheet& sheet, core::CellRef at,
                                                                      const model::Cell& cell,
                                                                      const core::Value& written);
/// Adds the kept relationships of the table or chart with that id to its part's `rels`.
void add_kept_object_relationships(const KeptPartsContext& kept, std::uint32_t object_id, Relationships& rels);

/// Reserves the shape-id blocks of every sheet's kept legacy drawing, before any sheet is written.
void reserve_kept_vml_blocks(const model::Workbook& workbook, PackageWriter& package);
/// The first block from `wanted` up that no legacy drawing of the save has taken, now taken.
[[nodiscard]] std::uint64_t take_vml_block(PackageWriter& package, std::uint64_t wanted);

/// The notes drawing merged with the sheet's kept drawing (unchanged without one).
[[nodiscard]] std::string build_comments_vml(const KeptPartsContext& kept, std::string notes_vml,
                                             std::string_view notes_part, PackageWriter& package);
/// For a sheet without notes: writes its kept drawing and returns the `legacyDrawing` id.
[[nodiscard]] std::optional<std::string> write_kept_vml_part(const KeptPartsContext& kept, Relationships& sheet_rels,
                                                             PackageWriter& package);

/// The `sheet` entries of the chart sheets placed at this worksheet position.
[[nodiscard]] std::string write_kept_chart_sheet_entries(std::span<const KeptChartSheet> entries, std::size_t position,
                                                         bool at_end, std::uint32_t& next_sheet_id);
/// Sheet names a chart formula refers to (not those in other workbooks).
[[nodiscard]] std::vector<std::string> formula_sheet_names(std::string_view formula);
/// A worksheet of the workbook has the name (as a file compares them).
[[nodiscard]] bool is_worksheet_name(const model::Workbook& workbook, std::string_view name);

}  // namespace tabulon::xlsx
