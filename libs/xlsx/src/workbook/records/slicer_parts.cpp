// Slicers of tables and of PivotTables, both ways. A sheet lists its slicer part in its
// extension list; each slicer there names a cache, a workbook-level part that says which
// table column or PivotTable field it filters; the drawing places it; the items it selects
// are the table's filter on that column, or the PivotTable's hidden items of that field.
//
//   sheet extLst -> xl/slicers/slicerN.xml (<slicer name cache caption columnCount>)
//   workbook extLst -> xl/slicerCaches/slicerCacheN.xml (<tableSlicerCache tableId column>,
//                      or <pivotTables><pivotTable tabId name/> and <data><tabular> items)
//   drawing -> graphic frame <sle:slicer name>, the anchor
#include <algorithm>
#include <map>
#include <string>
#include <variant>

#include "tabulon/core/ascii.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "workbook/records/pivot_parts.hpp"
#include "workbook/records/sheet_records.hpp"
#include "workbook/sheet_writer.hpp"

namespace tabulon::xlsx {

namespace {

// Carries slicers between the model and their parts. Writing goes sheet by sheet through
// write_sheet_slicers, which writes the caches of table slicers at once and queues those of
// PivotTable slicers for write_pivot_slicer_caches; then the workbook lists all caches and their
// names. Reading goes the other way: read_slicer_list creates unfinished slicers, place_slicer
// anchors them, and finish_slicers binds each to its table or PivotTable or drops it.
// PackageWriter holds the shared state of writing, WorkbookReadContext that of reading.
constexpr std::string_view kSlicerType = "application/vnd.ms-excel.slicer+xml";
constexpr std::string_view kSlicerCacheType = "application/vnd.ms-excel.slicerCache+xml";
constexpr std::string_view kSlicerRel = "http://schemas.microsoft.com/office/2007/relationships/slicer";
constexpr std::string_view kSlicerCacheRel = "http://schemas.microsoft.com/office/2007/relationships/slicerCache";
constexpr std::string_view kMain2009 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kMain2010 = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";

// Begins with the quote that closes the main namespace and ends inside the `name` attribute, so it
// only fits between a namespace and an escaped cache name.
constexpr std::string_view kCacheHead =
    "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x\" "
    "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" name=\"";

const model::PivotTable* pivot_named(const model::Sheet& sheet, std::string_view name) {
  const auto it = std::ranges::find_if(
      sheet.pivots, [&](const model::PivotTable& p) { return core::eq_ignore_ascii_case(p.name, name); });
  return it == sheet.pivots.end() ? nullptr : &*it;
}

// A cache name is a defined name: letters, digits and "_" only.
std::string cache_base(std::string_view column) {
  std::string out = "Slicer_";
  for (const char c : column) {
    // Works byte by byte, so "Net Sales" gives "Slicer_Net_Sales" and a letter of two UTF-8 bytes
    // gives two underscores. Different columns can end up with the same base; slicer_names tells
    // them apart by number.
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    out += keep ? c : '_';
  }
  return out;
}

// The selected items a sheet's filter gives a table column: its value list, if any.
std::optional<std::vector<std::string>> selection_from(const std::vector<model::ColumnCriterion>& criteria,
                                                       std::uint32_t offset) {
  for (const auto& [column, criterion] : criteria) {
    if (column != offset) continue;
    // A criterion of another kind, such as a top ten, is no selection. Having none is different
    // from an empty list, in which no item is selected.
    if (const auto* values = std::get_if<model::FilterCriterion::Values>(&criterion.kind)) return values->values;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

const model::Table* slicer_table(const model::Sheet& sheet, const model::Slicer& slicer) {
  const auto table = std::ranges::find_if(
      sheet.tables, [&](const model::Table& t) { return core::eq_ignore_ascii_case(t.name, slicer.table); });
  // Three things must hold: the table is on this sheet, it is itself written, and it still has the
  // column. Otherwise the slicer would point at something absent from the file.
  if (table == sheet.tables.end() || !table_written(*table) || !table->column_index(slicer.column)) return nullptr;
  return &*table;
}

bool slicer_written(const model::Sheet& sheet, const model::Slicer& slicer) {
  // An empty `pivot` marks a table slicer. One on a PivotTable is written only if that PivotTable
  // is on the same sheet and refreshable.
  if (slicer.pivot.empty()) return slicer_table(sheet, slicer) != nullptr;
  const model::PivotTable* pivot = pivot_named(sheet, slicer.pivot);
  return pivot != nullptr && pivot->refreshable;
}

const std::pair<std::string, std::string>& slicer_names(const model::Workbook& workbook, std::size_t sheet_index,
                                                        std::size_t position, PackageWriter& package) {
  const auto key = std::pair{sheet_index, position};
  // Names are settled once per sheet and position, so all writers that ask get the same pair,
  // whoever asks first.
  if (const auto found = package.slicer_names.find(key); found != package.slicer_names.end()) return found->second;
  // Cache names are also written as defined names, so the workbook's own names are marked as taken
  // before the first cache name is claimed. Lower case makes the comparison ignore case.
  if (!package.cache_names_seeded) {
    for (const model::DefinedName& name : workbook.names) package.cache_names_taken.insert(core::ascii_lower(name.name));
    package.cache_names_seeded = true;
  }
  // A name and its first free numbered form; each name tried is a look-up.
  const auto claim = [](std::unordered_set<std::string>& taken, const std::string& base, std::string_view gap) {
    std::string name = base;
    // When "Region" is taken, the next tries are "Region 1" and "Region 2". Cache names are
    // numbered without a gap, as in "Slicer_Region1", because a defined name cannot hold a space.
    for (std::uint64_t n = 1; taken.contains(core::ascii_lower(name)); ++n) name = base + std::string(gap) + std::to_string(n);
    taken.insert(core::ascii_lower(name));
    return name;
  };
  const model::Slicer& slicer = workbook.sheet(sheet_index)->slicers[position];
  // The visible name prefers the caption, while the cache name below always comes from the column.
  std::string base = slicer.caption.empty() ? slicer.column : slicer.caption;
  if (base.empty()) base = "Slicer";
  std::string name = claim(package.slicer_names_taken, base, " ");
  std::string cache = claim(package.cache_names_taken, cache_base(slicer.column), "");
  return package.slicer_names[key] = {std::move(name), std::move(cache)};
}

std::string write_sheet_slicers(const model::Workbook& workbook, std::size_t sheet_index, PackageWriter& package,
                                Relationships& rels) {
  const model::Sheet& sheet = *workbook.sheet(sheet_index);
  std::string slicers;
  for (std::size_t i = 0; i < sheet.slicers.size(); ++i) {
    const model::Slicer& slicer = sheet.slicers[i];
    if (!slicer.pivot.empty()) {
      if (!slicer_written(sheet, slicer)) {
        package.warnings.push_back("a slicer on sheet \"" + sheet.name + "\" was not saved: its PivotTable \"" +
                                   slicer.pivot + "\" is not saved on the sheet");
        continue;
      }
      // Only the slicer itself is listed here. Its cache needs the PivotTable's cache id and
      // items, so it is queued with its sheet and position for write_pivot_slicer_caches.
      const auto& [name, cache] = slicer_names(workbook, sheet_index, i, package);
      slicers += "<slicer name=\"" + xml_escape_attr(name) + "\" cache=\"" + xml_escape_attr(cache) + "\" caption=\"" +
                 xml_escape_attr(slicer.caption) + "\" columnCount=\"" + std::to_string(std::max(slicer.columns, 1u)) +
                 "\" rowHeight=\"241300\"/>";
      package.pivot_slicers.emplace_back(sheet_index, i, cache);
      continue;
    }
    const model::Table* table = slicer_table(sheet, slicer);
    // Table ids are found by the table's address, so the sheet's tables must have received their
    // ids before this runs, and from the same model object.
    const auto table_id = table == nullptr ? package.table_ids.end() : package.table_ids.find(table);
    const std::optional<std::size_t> column = table == nullptr ? std::nullopt : table->column_index(slicer.column);
    // A table that was not found ends up here as well, so the code below can use `table` and
    // `column` freely.
    if (table_id == package.table_ids.end() || !column) {
      package.warnings.push_back("a slicer on sheet \"" + sheet.name + "\" was not saved: its table column \"" +
                                 slicer.table + "[" + slicer.column + "]\" is not on the sheet");
      continue;
    }
    const auto& [name, cache] = slicer_names(workbook, sheet_index, i, package);
    slicers += "<slicer name=\"" + xml_escape_attr(name) + "\" cache=\"" + xml_escape_attr(cache) + "\" caption=\"" +
               xml_escape_attr(slicer.caption) + "\" columnCount=\"" + std::to_string(std::max(slicer.columns, 1u)) +
               "\" rowHeight=\"241300\"/>";
    // Numbered by the table caches alone, starting at 1. The PivotTable caches continue after
    // them, so they must wait until every sheet has been through here.
    const std::string file = "slicerCache" + std::to_string(package.slicer_caches.size() + 1) + ".xml";
    std::string text(kXmlDeclaration);
    // The column is written counting from 1: the third column, at index 2, gives 3.
    text += "<slicerCacheDefinition xmlns=\"" + std::string(kMain2009) + std::string(kCacheHead) +
            xml_escape_attr(cache) + "\" sourceName=\"" + xml_escape_attr(table_column_names(*table)[*column]) +
            "\"><extLst><x:ext uri=\"{2F2917AC-EB37-4324-AD4E-5DD8C200BD13}\" xmlns:x15=\"" + std::string(kMain2010) +
            "\"><x15:tableSlicerCache tableId=\"" + std::to_string(table_id->second) + "\" column=\"" +
            std::to_string(*column + 1) + "\"/></x:ext></extLst></slicerCacheDefinition>";
    package.add_part("xl/slicerCaches/" + file, kSlicerCacheType, std::move(text));
    package.slicer_caches.emplace_back(cache, "slicerCaches/" + file);
  }
  // When no slicer could be saved, the sheet gets neither a part nor a relationship, and the empty
  // answer adds nothing to its extension list.
  if (slicers.empty()) return {};
  const std::string file = "slicer" + std::to_string(++package.slicer_parts) + ".xml";
  std::string text(kXmlDeclaration);
  text += "<slicers xmlns=\"" + std::string(kMain2009) +
          "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x\" "
          "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
          slicers + "</slicers>";
  package.add_part("xl/slicers/" + file, kSlicerType, std::move(text));
  // The target is relative to the folder of the sheet. Cache targets are stored without "../"
  // because the workbook, one folder up, refers to them.
  const std::string id = rels.add_type(kSlicerRel, "../slicers/" + file);
  return "<ext uri=\"{3A4CF648-6AED-40f4-86FF-DC5316D8AED3}\" xmlns:x15=\"" + std::string(kMain2010) +
         "\"><x14:slicerList xmlns:x14=\"" + std::string(kMain2009) + "\"><x14:slicer r:id=\"" + id +
         "\"/></x14:slicerList></ext>";
}

void write_pivot_slicer_caches(const PivotWriteState& pivots, std::span<const std::uint32_t> sheet_ids,
                               const model::Workbook& workbook, PackageWriter& package) {
  // Runs after all sheets have queued their slicers and the PivotTable jobs are known.
  for (const auto& [sheet_index, position, cache] : package.pivot_slicers) {
    const model::Sheet& sheet = *workbook.sheet(sheet_index);
    const model::Slicer& slicer = sheet.slicers[position];
    // The job must match both the sheet and the PivotTable's name, since names are looked up per
    // sheet.
    const auto job = std::ranges::find_if(pivots.table_jobs, [&](const PivotTableJob& j) {
      return j.sheet == sheet_index && core::eq_ignore_ascii_case(sheet.pivots[j.pivot].name, slicer.pivot);
    });
    std::string text(kXmlDeclaration);
    text += "<slicerCacheDefinition xmlns=\"" + std::string(kMain2009) + std::string(kCacheHead) +
            xml_escape_attr(cache) + "\" sourceName=\"" + xml_escape_attr(slicer.column) + "\">";
    // The slicer part already names this cache, so the cache is written even without its
    // PivotTable, just with no items and a warning.
    if (job == pivots.table_jobs.end()) {
      package.warnings.push_back("the slicer \"" + slicer.caption + "\" on sheet \"" + sheet.name +
                                 "\" was saved without its items: its PivotTable was left out");
    } else {
      const model::PivotTable& pivot = sheet.pivots[job->pivot];
      // `sheet_ids` is indexed by the sheet's position and must have an entry for each sheet with
      // a queued slicer.
      text += "<pivotTables><pivotTable tabId=\"" + std::to_string(sheet_ids[sheet_index]) + "\" name=\"" +
              xml_escape_attr(pivot.name) + "\"/></pivotTables><data><tabular pivotCacheId=\"" +
              std::to_string(job->cache_id) + "\"><items count=\"";
      const auto field = std::ranges::find_if(job->cache.fields, [&](const CacheField& f) {
        // A grouped field is passed over even if its name matches the column.
        return f.is_database && !f.group && core::eq_ignore_ascii_case(f.name, slicer.column);
      });
      // The PivotTable's item filter is the selection, whichever command set it.
      std::optional<std::vector<std::string>> chosen;
      for (const model::PivotFilter& filter : pivot.filters) {
        // With several filters on the field the last one counts, and one without a selection
        // resets the choice to everything.
        if (core::eq_ignore_ascii_case(filter.source_col, slicer.column)) chosen = filter.selected;
      }
      std::string items;
      std::size_t count = 0;
      // A field that is missing or does not list its items leaves an empty list with count 0.
      if (field != job->cache.fields.end() && field->list_items) {
        count = field->items.size();
        for (std::size_t k = 0; k < count; ++k) {
          const std::string label = cache_value_text(field->items[k]);
          // Without a choice each item is selected; with an empty one, none. For the items East
          // and West and the choice "west", item 0 is written plain and item 1 gets s="1".
          const bool selected = !chosen || std::ranges::any_of(*chosen, [&](const std::string& s) {
            return core::eq_ignore_ascii_case(s, label);
          });
          // Items are named by their index in the PivotTable's cache, so they must be written in
          // the cache's order.
          items += "<i x=\"" + std::to_string(k) + "\"" + (selected ? " s=\"1\"" : "") + "/>";
        }
      }
      text += std::to_string(count) + "\">" + items + "</items></tabular></data>";
    }
    text += "</slicerCacheDefinition>";
    // Continues the numbering of both lists: after two table caches, the first one here is
    // slicerCache3.xml.
    const std::string file =
        "slicerCache" + std::to_string(package.slicer_caches.size() + package.pivot_slicer_caches.size() + 1) + ".xml";
    package.add_part("xl/slicerCaches/" + file, kSlicerCacheType, std::move(text));
    package.pivot_slicer_caches.emplace_back(cache, "slicerCaches/" + file);
  }
}

std::string slicer_caches_xml(const PackageWriter& package, Relationships& workbook_rels) {
  // The caches of PivotTable slicers and those of table slicers go in two lists.
  const auto list = [&](const std::vector<std::pair<std::string, std::string>>& caches, std::string_view uri,
                        std::string_view ns, std::string_view prefix) {
    // An empty list leaves out its whole `ext`.
    if (caches.empty()) return std::string();
    std::string out = "<ext uri=\"" + std::string(uri) + "\" xmlns:" + std::string(prefix) + "=\"" + std::string(ns) +
                      "\"><" + std::string(prefix) + ":slicerCaches";
    // The entries use the x14 prefix in both lists. The first list declares it on its `ext`, so
    // only the other needs it here.
    if (prefix != "x14") out += " xmlns:x14=\"" + std::string(kMain2009) + "\"";
    out += ">";
    // Each entry adds its relationship to the workbook while the text is built, so the workbook's
    // relationships must be written after this call.
    for (const auto& [name, part] : caches)
      out += "<x14:slicerCache r:id=\"" + workbook_rels.add_type(kSlicerCacheRel, part) + "\"/>";
    return out + "</" + std::string(prefix) + ":slicerCaches></ext>";
  };
  return list(package.pivot_slicer_caches, "{BBE1A952-AA13-448e-AADC-164F8A28A991}", kMain2009, "x14") +
         list(package.slicer_caches, "{46BE6895-7355-4a93-B00E-2C351335B9C9}", kMain2010, "x15");
}

std::string slicer_cache_names_xml(const PackageWriter& package) {
  std::string out;
  // Each cache gets a defined name whose value is #N/A. On reading, finish_slicers answers these
  // names so that they can be told from the workbook's real ones.
  for (const auto* caches : {&package.pivot_slicer_caches, &package.slicer_caches})
    for (const auto& [name, part] : *caches)
      out += "<definedName name=\"" + xml_escape_attr(name) + "\">#N/A</definedName>";
  return out;
}

}  // namespace detail

void read_slicer_list(WorkbookReadContext& ctx, const XmlElement& list, model::Sheet& sheet,
                      const SheetRecordState& state) {
  for (const XmlElement& entry : list.children) {
    if (entry.name != "slicer") continue;
    const auto id = entry.attr_raw("id");
    if (!id) continue;
    // An external relationship has no part in the package to read.
    const auto rel = std::ranges::find_if(state.rels, [&](const Relationship& r) { return r.id == *id && !r.external; });
    if (rel == state.rels.end()) continue;
    auto root = read_part_xml_or_warn(ctx.package, rel->target, ctx.warnings);
    // A failing slicer part costs only its slicers and a warning; read_table_parts, by contrast,
    // passes such an error on.
    if (!root) ctx.warn("slicers " + rel->target + " were skipped: " + root.error().display());
    if (!root || !*root) continue;
    for (const XmlElement& el : (**root).children) {
      if (el.name != "slicer") continue;
      model::Slicer slicer;
      // The id links this slicer to its file names in `slicers_read` until finish_slicers has
      // bound it.
      slicer.id = ctx.next_object_id;
      if (ctx.next_object_id != UINT32_MAX) ++ctx.next_object_id;
      slicer.caption = text_attr(el, "caption");
      // A missing or zero count becomes 1, and a huge one is cut to 20000.
      slicer.columns = std::clamp<std::uint32_t>(el.attr_u32("columnCount").value_or(1), 1, 20'000);
      ctx.slicers_read[slicer.id] = {text_attr(el, "name"), text_attr(el, "cache")};
      // The size before the slicer is added is its index. The map covers the whole workbook, so a
      // later slicer of the same name replaces the entry.
      ctx.slicer_positions[text_attr(el, "name")] = sheet.slicers.size();
      sheet.slicers.push_back(std::move(slicer));
    }
  }
}

bool place_slicer(WorkbookReadContext& ctx, const XmlElement& graphic_data, const model::Anchor& anchor,
                  model::Sheet& sheet) {
  const XmlElement* frame = graphic_data.child("slicer");
  // False means only that the frame holds no slicer. A slicer that cannot be placed still answers
  // true, so the caller does not take the frame for something else.
  if (frame == nullptr) return false;
  // The position is checked against the slicer's own name: it may be another sheet's.
  const std::string name = text_attr(*frame, "name");
  // Depends on read_slicer_list having run for this sheet, and on finish_slicers not yet having
  // removed slicers, which would shift the positions.
  const auto at = ctx.slicer_positions.find(name);
  if (at == ctx.slicer_positions.end() || at->second >= sheet.slicers.size()) return true;
  model::Slicer& slicer = sheet.slicers[at->second];
  if (const auto read = ctx.slicers_read.find(slicer.id); read != ctx.slicers_read.end() && read->second.first == name)
    slicer.anchor = anchor;
  return true;
}

namespace {

// A slicer of a PivotTable on its own sheet: its field, and the PivotTable's filter of that
// field as its selection. False, noting the skip, when the sheet has no such PivotTable.
bool take_pivot_slicer(const model::Sheet& sheet, std::string_view pivot_name, const std::string& field,
                       model::Slicer& slicer, bool& skipped) {
  const model::PivotTable* pivot = pivot_named(sheet, pivot_name);
  if (pivot == nullptr || field.empty()) {
    skipped = true;
    return false;
  }
  // Takes the PivotTable's own spelling, as the name in the cache may differ in case.
  slicer.pivot = pivot->name;
  slicer.column = field;
  if (slicer.caption.empty()) slicer.caption = field;
  for (const model::PivotFilter& filter : pivot->filters) {
    // If several filters name the field the last one counts, just as in writing.
    if (core::eq_ignore_ascii_case(filter.source_col, field)) slicer.selected = filter.selected;
  }
  return true;
}

}  // namespace

std::vector<std::string> finish_slicers(WorkbookReadContext& ctx, const XmlElement& book,
                                        std::span<const Relationship> rels, model::Workbook& workbook) {
  struct Cache {
    std::string name;
    std::optional<std::uint32_t> table_id;
    // The column's id as the file gives it, not an index; 0 when absent.
    std::uint32_t column = 0;
    std::optional<std::string> pivot;  ///< the first PivotTable it serves, by name
    std::string source_name;           ///< that PivotTable's field
  };
  std::vector<Cache> caches;
  // The first pass loads every cache the workbook lists, in both the PivotTable and the table
  // extension; the second binds the slicers to them. Tables, PivotTables and filters of all sheets
  // must be in place by then.
  if (const XmlElement* ext_list = book.child("extLst")) {
    for (const XmlElement& ext : ext_list->children) {
      for (const XmlElement& list : ext.children) {
        if (list.name != "slicerCaches") continue;
        for (const XmlElement& entry : list.children) {
          const auto id = entry.attr_raw("id");
          const auto rel = id ? std::ranges::find_if(rels, [&](const Relationship& r) { return r.id == *id; })
                              : rels.end();
          // An entry without an id was given the end position above and is skipped here too.
          if (rel == rels.end() || rel->external) continue;
          auto root = read_part_xml_or_warn(ctx.package, rel->target, ctx.warnings);
          if (!root) ctx.warn("slicer cache " + rel->target + " was skipped: " + root.error().display());
          // A cache that cannot be read is left out, and slicers naming it are dropped in the
          // second pass.
          if (!root || !*root) continue;
          Cache cache{text_attr(**root, "name"), std::nullopt, 0, std::nullopt, text_attr(**root, "sourceName")};
          if (const XmlElement* tables = (**root).child("pivotTables")) {
            if (const XmlElement* first = tables->child("pivotTable")) cache.pivot = text_attr(*first, "name");
          }
          if (const XmlElement* inner = (**root).child("extLst")) {
            for (const XmlElement& e : inner->children) {
              if (const XmlElement* t = e.child("tableSlicerCache")) {
                cache.table_id = t->attr_u32("tableId");
                cache.column = t->attr_u32("column").value_or(0);
              }
            }
          }
          caches.push_back(std::move(cache));
        }
      }
    }
  }
  std::vector<std::string> cache_names;
  std::map<std::string, const Cache*> by_name;
  for (const Cache& cache : caches) {
    cache_names.push_back(cache.name);
    // The map points into `caches`, which must not grow from here on. When two caches share a
    // name, the first is kept.
    by_name.emplace(cache.name, &cache);
  }
  bool skipped = false;
  for (auto& handle : workbook.sheets) {
    // Sheets without slicers are left before sheet_make_mut, so they are never opened for change.
    if (handle->slicers.empty()) continue;
    model::Sheet& sheet = model::sheet_make_mut(handle);
    std::map<std::string, const model::Table*> tables;
    for (const model::Table& t : sheet.tables) tables.emplace(t.name, &t);
    // Answering true removes the slicer; one that stays is completed in place.
    std::erase_if(sheet.slicers, [&](model::Slicer& slicer) {
      const auto read = ctx.slicers_read.find(slicer.id);
      const auto named = read == ctx.slicers_read.end() ? by_name.end() : by_name.find(read->second.second);
      const Cache* cache = named == by_name.end() ? nullptr : named->second;
      // A cache that names a PivotTable is bound to it, even if it names a table as well.
      if (cache != nullptr && cache->pivot) return !take_pivot_slicer(sheet, *cache->pivot, cache->source_name, slicer, skipped);
      const auto table = cache == nullptr || !cache->table_id ? ctx.table_file_ids.end()
                                                              : ctx.table_file_ids.find(*cache->table_id);
      const model::Table* found = nullptr;
      // Stands for "not found" and fails the range check below for a table of any width.
      std::size_t column = SIZE_MAX;
      if (table != ctx.table_file_ids.end()) {
        // Looks only among this sheet's tables, so a slicer whose cache serves a table elsewhere
        // is dropped.
        if (const auto t = tables.find(table->second.first); t != tables.end()) found = t->second;
        if (const auto at = table->second.second.find(cache->column); at != table->second.second.end()) column = at->second;
      }
      if (found == nullptr || column >= found->columns.size()) {
        skipped = true;
        return true;
      }
      slicer.table = found->name;
      slicer.column = found->columns[column].name;
      if (slicer.caption.empty()) slicer.caption = slicer.column;
      // The selection is the table's filter on the column, wherever the reading put it.
      const core::RangeRef range = found->range.normalized();
      // The column's place on the sheet: a table starting at column 2 and its column 1 give 3. A
      // sheet filter starting at column 1 then holds the criterion at offset 2.
      const auto col = static_cast<std::uint32_t>(range.start.col + column);
      // The sheet's filter counts as the table's only when both begin in the same row and the
      // filter does not start to the right of the column.
      if (sheet.autofilter && sheet.autofilter->range.normalized().start.col <= col &&
          sheet.autofilter->range.normalized().start.row == range.start.row) {
        slicer.selected = selection_from(sheet.autofilter->criteria, col - sheet.autofilter->range.normalized().start.col);
      }
      // The table's own filter is asked only when the sheet's filter gave no value list.
      if (!slicer.selected) slicer.selected = selection_from(found->filter, static_cast<std::uint32_t>(column));
      return false;
    });
  }
  // One warning covers all the slicers dropped, however many there were.
  if (skipped) ctx.warn("slicers whose table column or PivotTable field is not on their sheet were skipped");
  return cache_names;
}

}  // namespace tabulon::xlsx
