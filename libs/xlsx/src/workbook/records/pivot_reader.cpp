// Pivot table definitions read into pivot records, each through its cache definition (source,
// field names, item texts, date groupings, calculated fields). The records part is never
// opened: a pivot is computed again from its source. A table that cannot be used is left out
// with a warning and its cells stay ordinary cells.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "workbook/iso_datetime.hpp"
#include "workbook/lookup_tables.hpp"
#include "workbook/part_writers.hpp"
#include "workbook/records/pivot_parts.hpp"
#include "workbook/records/sheet_records.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::xlsx {

// Turns the pivot table parts linked from a worksheet into model::PivotTable values.
// read_pivot_cache_refs first maps the workbook's cache ids to parts; read_sheet_pivot_tables then
// finds a sheet's definitions, has parse_cache supply the field list, build_table read the layout
// against it by field index, and kept_parts hold the raw parts for writing back. PivotReadState is
// shared by these calls, so a cache used by several tables is parsed once and table ids go on
// counting from sheet to sheet. note_pivot_sources looks at tables that already carry file parts,
// so it has to run after the sheets' pivots are in the workbook.
struct ParsedFieldGroup {
  // Index into ParsedPivotCache::fields of the field the groups are made from. It comes straight
  // from the file, so it is compared with the field count wherever it is used.
  std::optional<std::uint32_t> base;
  // Set for years, quarters, months and days alone; another unit leaves it empty and survives as
  // text in group_by_text.
  std::optional<model::DateGroup> group_by;
  // Group labels in file order; `discrete` entries and the pivot items' `x` both count into this
  // list.
  std::vector<std::string> items;
  bool ranged = false;                   ///< a `rangePr` child
  std::string group_by_text;             ///< its `groupBy`, as written
  std::optional<double> start, end, interval;
  std::optional<std::vector<std::uint32_t>> discrete;  ///< per base item, its group item
};

// One cacheField. Its position in ParsedPivotCache::fields is its identity: axis entries, page
// fields, data fields and group bases refer to it by that index.
struct ParsedCacheField {
  std::optional<ParsedFieldGroup> group;
  std::string name;
  std::vector<std::string> items;
  // Present on a calculated field, which resolve_axis_field refuses on an axis and build_table
  // lists under calculated_fields.
  std::optional<std::string> formula;
  // False for a field that is no column of the source, such as one added to hold groups; its
  // column name is then taken from the group's base field.
  bool is_database = true;
  bool dates = false;
  std::optional<std::uint32_t> num_fmt_id;

  // The list a pivot item's `x` counts into: the group labels where the field has them, else the
  // shared items. With shared items Jan, Feb, Mar and one group label Q1, x=0 means Q1, not Jan.
  const std::vector<std::string>& item_texts() const {
    return group && !group->items.empty() ? group->items : items;
  }
};

struct ParsedPivotCache {
  // Either the name given by the file, trimmed, or a sheet-qualified absolute range built by
  // parse_cache.
  std::string source;
  // As written, so it may be negative; kept_parts checks the sign before using it.
  std::optional<std::int64_t> record_count;
  // In file order. Dropping or reordering an entry would shift the indexes the pivot definitions
  // use.
  std::vector<ParsedCacheField> fields;
  bool external = false;  ///< the source is in another workbook
};

// A cache part's bytes as read, shared by the tables over it; no text when it cannot be kept.
struct KeptCache {
  std::shared_ptr<const std::string> xml;
  // Null beside a non-null `xml` means the cache links no records part, which is still a cache
  // that can be kept.
  std::shared_ptr<const model::PackedPart> records;
};

// Lives across the sheets of one workbook read; made by read_pivot_cache_refs and passed to
// read_sheet_pivot_tables for the sheets in turn.
struct PivotReadState {
  std::map<std::string, KeptCache> kept_caches;
  // Cache id to part name, the fallback for a table whose own relationships name no cache.
  std::map<std::uint32_t, std::string> cache_targets;
  // An empty optional records a cache that was tried and found unusable, so later tables over it
  // are skipped without parsing or warning again.
  std::map<std::string, std::optional<ParsedPivotCache>> parsed_caches;
  std::uint32_t next_id = 1;
};

namespace {

// Fields past this count are dropped from the end, so the kept indexes still match the file and
// higher ones fail the bounds checks.
constexpr std::size_t kMaxCacheFields = 16'384;

// An absent attribute counts as false here. Attributes whose default is true are read with
// value_or(true) instead.
bool attr_true(const XmlElement& el, std::string_view key) { return el.attr_bool(key) == std::optional<bool>(true); }

// Gives the text by which a cache item is known from here on, chosen by element name. Numbers and
// dates both become general number text, a date by way of its serial, so the same day reads
// differently under the 1900 and 1904 date systems.
std::string cache_item_text(const XmlElement& item, core::DateSystem system) {
  const std::string v(item.attr_raw("v").value_or(""));
  const std::string_view trimmed = core::trim_white_space(v);
  if (item.name == "b") return trimmed == "1" || trimmed == "true" ? "TRUE" : "FALSE";
  if (item.name == "n") {
    // A value that does not parse or is not finite keeps its text as written.
    if (auto n = item.attr_f64("v"); n && std::isfinite(*n)) return core::format_general_number(*n);
    return v;
  }
  if (item.name == "d") {
    if (auto serial = parse_iso_datetime(v, system)) return core::format_general_number(*serial);
    return v;
  }
  if (item.name == "m") return "(blank)";
  return v;
}

// Adds one text for each child, whatever its element, because the results are looked up by
// position. A null parent gives an empty list.
std::vector<std::string> item_texts(const XmlElement* parent, core::DateSystem system) {
  std::vector<std::string> out;
  if (parent != nullptr)
    for (const XmlElement& item : parent->children) out.push_back(cache_item_text(item, system));
  return out;
}

// Other units, hours for instance, give nothing here; the field then goes through item_groups,
// which turns the unit into a reason the pivot cannot be computed again.
std::optional<model::DateGroup> group_by_of(const XmlElement* range_pr) {
  const auto text = range_pr != nullptr ? range_pr->attr_raw("groupBy") : std::nullopt;
  if (!text) return std::nullopt;
  if (*text == "years") return model::DateGroup::Years;
  if (*text == "quarters") return model::DateGroup::Quarters;
  if (*text == "months") return model::DateGroup::Months;
  if (*text == "days") return model::DateGroup::Days;
  return std::nullopt;
}

// Returns nothing when the cache cannot serve a table. A read error ends the same way, costing
// only the tables over this cache. `sheet_name` stands in as the source sheet when the reference
// names none.
std::optional<ParsedPivotCache> parse_cache(WorkbookReadContext& ctx, const std::string& part,
                                            std::string_view sheet_name) {
  auto loaded = read_part_xml_or_warn(ctx.package, part, ctx.warnings);
  if (!loaded || !*loaded) return std::nullopt;
  const XmlElement& root = **loaded;
  if (root.name != "pivotCacheDefinition") {
    ctx.warn(part + " is not a pivot cache definition; its PivotTable was kept as plain cells");
    return std::nullopt;
  }
  const XmlElement* source = root.child("cacheSource");
  const std::string no_source = "a PivotTable's cache has no worksheet source; kept as plain cells";
  if (source == nullptr) {
    ctx.warn(no_source);
    return std::nullopt;
  }
  // A cacheSource without a type goes on as a worksheet source.
  if (auto type = source->attr_raw("type"); type && *type != "worksheet") {
    ctx.warn("PivotTables with a " + std::string(*type) + " data source are not supported; kept as plain cells");
    return std::nullopt;
  }
  const XmlElement* ws = source->child("worksheetSource");
  if (ws == nullptr) {
    ctx.warn(no_source);
    return std::nullopt;
  }
  ParsedPivotCache cache;
  cache.record_count = root.attr_i64("recordCount");
  // A name takes precedence: once it is non-empty, `ref` and `sheet` are not looked at.
  const std::string_view name = core::trim_white_space(ws->attr_raw("name").value_or(""));
  if (!name.empty()) {
    cache.source = std::string(name);
    cache.external = ws->attr_raw("id").has_value();
  } else {
    if (ws->attr_raw("id")) cache.external = true;
    std::string ref(ws->attr_raw("ref").value_or(""));
    // Absolute markers are dropped before parsing and put back by absolute_range_text, so
    // $A$1:$D$9 and A1:D9 lead to the same source text.
    std::erase(ref, '$');
    const auto range = core::RangeRef::parse_a1(ref);
    if (ref.empty() || !range) {
      ctx.warn("a PivotTable's source reference is missing or invalid; kept as plain cells");
      return std::nullopt;
    }
    const std::string sheet(ws->attr_raw("sheet").value_or(""));
    cache.source = formula::quote_sheet_name(sheet.empty() ? sheet_name : sheet) + "!" + absolute_range_text(*range);
  }
  const XmlElement* fields = root.child("cacheFields");
  if (fields != nullptr)
    for (const XmlElement* f : fields->children_named("cacheField")) {
      if (cache.fields.size() == kMaxCacheFields) break;
      ParsedCacheField field;
      const XmlElement* shared = f->child("sharedItems");
      field.items = item_texts(shared, ctx.date_system);
      // Both flags must be written out: containsDate true and containsNonDate false. A missing
      // containsNonDate leaves the field not marked as dates.
      field.dates = shared != nullptr && attr_true(*shared, "containsDate") &&
                    shared->attr_bool("containsNonDate") == std::optional<bool>(false);
      field.num_fmt_id = f->attr_u32("numFmtId");
      if (const XmlElement* g = f->child("fieldGroup")) {
        ParsedFieldGroup group;
        group.base = g->attr_u32("base");
        const XmlElement* range = g->child("rangePr");
        group.group_by = group_by_of(range);
        if (range != nullptr) {
          group.ranged = true;
          // A rangePr without groupBy is a numeric range, the one text item_groups accepts for
          // bands.
          group.group_by_text = std::string(range->attr_raw("groupBy").value_or("range"));
          group.start = range->attr_f64("startNum");
          group.end = range->attr_f64("endNum");
          group.interval = range->attr_f64("groupInterval");
        }
        if (const XmlElement* discrete = g->child("discretePr")) {
          std::vector<std::uint32_t> at;
          // An entry without `v` still takes its place as 0, since the position in this list is
          // the base item's index.
          for (const XmlElement& x : discrete->children) at.push_back(x.attr_u32("v").value_or(0));
          group.discrete = std::move(at);
        }
        group.items = item_texts(g->child("groupItems"), ctx.date_system);
        // Stored even when nothing in it was filled: a fieldGroup holding no range, discrete list
        // or items marks a base field, and resolve_axis_field tells that apart from no group at
        // all.
        field.group = std::move(group);
      }
      field.name = std::string(f->attr_raw("name").value_or(""));
      field.is_database = f->attr_bool("databaseField").value_or(true);
      if (auto formula = f->attr_raw("formula")) field.formula = std::string(*formula);
      cache.fields.push_back(std::move(field));
    }
  // With no fields, no axis, page or data index could be resolved.
  if (cache.fields.empty()) {
    ctx.warn("a PivotTable's cache has no fields; kept as plain cells");
    return std::nullopt;
  }
  // An external cache is still returned, so its table is built, but build_table clears
  // `refreshable` on it.
  if (cache.external)
    ctx.warn("a PivotTable's source is in another workbook; it was kept as read and will not be refreshed");
  return cache;
}

// What an axis or page entry stands for in the source: a column name and how its items are
// grouped. At most one of date_group and groups is filled in.
struct Resolved {
  std::string name;
  model::DateGroup date_group = model::DateGroup::None;
  std::optional<model::PivotItemGroups> groups;
  std::string unrefreshable;  ///< a grouping the report shows that cannot be computed again
};

// A file's grouping other than by whole dates, as the items it puts together: numbers in
// bands, or items by hand; nothing (with the reason in `why`) when it cannot be computed again.
std::optional<model::PivotItemGroups> item_groups(const ParsedPivotCache& cache, const ParsedCacheField& f,
                                                  std::string& why) {
  // The caller must have checked that f.group is set.
  const ParsedFieldGroup& g = *f.group;
  model::PivotItemGroups out;
  out.labels = g.items;
  if (g.discrete) {
    // The discrete list holds indexes only; the item texts they pair with are in the base field,
    // so a missing or out-of-range base leaves nothing to compute from.
    const ParsedCacheField* base = g.base && *g.base < cache.fields.size() ? &cache.fields[*g.base] : nullptr;
    if (base == nullptr || g.items.empty()) {
      why = "the grouping of \"" + f.name + "\" names no items";
      return std::nullopt;
    }
    // Pairs base items with labels up to the shorter list, skipping labels out of range. Base
    // items A, B, C with labels G1, G2 and discrete 0, 0, 1 give (A, G1), (B, G1), (C, G2).
    for (std::size_t k = 0; k < g.discrete->size() && k < base->items.size(); ++k)
      if ((*g.discrete)[k] < g.items.size()) out.members.emplace_back(base->items[k], g.items[(*g.discrete)[k]]);
    return out;
  }
  // Bands need a finite start and end in order and a positive finite step; start 0, end 100, step
  // 10 pass as Bands{0, 100, 10}. A step of 0 is refused, as it would never reach the end.
  if (g.ranged && g.group_by_text == "range" && g.start && g.end && g.interval && *g.interval > 0 &&
      std::isfinite(*g.start) && std::isfinite(*g.end) && std::isfinite(*g.interval) && *g.end >= *g.start &&
      g.items.size() >= 3) {
    out.bands = model::PivotItemGroups::Bands{*g.start, *g.end, *g.interval};
    return out;
  }
  // Becomes part of the sentence in PivotTable::unrefreshable, so it is worded as a clause without
  // a full stop.
  why = "the grouping of \"" + f.name + "\"" + (g.ranged ? " by " + g.group_by_text : std::string()) +
        " cannot be computed again";
  return std::nullopt;
}

// Turns a field index into a source column and grouping. Nothing means the caller leaves this
// field out and goes on with the table. A result also guarantees that `x` is within cache.fields,
// which the callers rely on when they index it afterwards.
std::optional<Resolved> resolve_axis_field(WorkbookReadContext& ctx, const ParsedPivotCache& cache, std::int64_t x) {
  if (x < 0 || static_cast<std::uint64_t>(x) >= cache.fields.size()) return std::nullopt;
  const ParsedCacheField& f = cache.fields[static_cast<std::size_t>(x)];
  if (f.formula) {
    ctx.warn("calculated PivotTable fields are not supported");
    return std::nullopt;
  }
  Resolved out;
  if (!f.group) {
    // An ungrouped field counts only if it is a source column; without either a column or a group
    // there is nothing to compute its items from.
    if (f.is_database) return Resolved{f.name, model::DateGroup::None};
    ctx.warn("PivotTable field \"" + f.name + "\" (grouped items) is not supported");
    return std::nullopt;
  }
  const ParsedFieldGroup& g = *f.group;
  // A base field's own element names only the field its groups went to: nothing to group.
  const bool marks_base = !g.ranged && !g.discrete && g.items.empty();
  // Days in steps other than 1 are not whole-date groups. With days and an interval of 7, the
  // field goes to item_groups, where the text "days" is not "range", so it ends up as
  // unrefreshable.
  const bool by_days = g.group_by == model::DateGroup::Days;
  if (g.group_by && !(by_days && g.interval && *g.interval != 1)) {
    out.date_group = *g.group_by;
  } else if (!marks_base) {
    // On failure the field stays on the axis with its reason set, so the report keeps its shape
    // while refresh is ruled out.
    out.groups = item_groups(cache, f, out.unrefreshable);
    if (!out.groups)
      ctx.warn("PivotTable grouping of \"" + f.name + "\" is not supported; the report is kept as the file holds it");
  }
  // A field that is not a source column borrows the base field's name; two date groupings of one
  // column therefore share the same source column name.
  if (f.is_database) out.name = f.name;
  else if (f.group->base && *f.group->base < cache.fields.size()) out.name = cache.fields[*f.group->base].name;
  else return std::nullopt;
  return out;
}

// The items that stand for data, in the file's order. Subtotal entries carry another `t` and are
// left out; a missing `t` counts as data. A null field gives an empty list.
std::vector<const XmlElement*> data_items(const XmlElement* pivot_field) {
  std::vector<const XmlElement*> out;
  const XmlElement* items = pivot_field != nullptr ? pivot_field->child("items") : nullptr;
  if (items == nullptr) return out;
  for (const XmlElement* item : items->children_named("item")) {
    const auto t = item->attr_raw("t");
    if (!t || *t == "data") out.push_back(item);
  }
  return out;
}

// A missing or unrecognised `h` counts as shown.
bool item_hidden(const XmlElement& item) {
  const std::string_view h = core::trim_white_space(item.attr_raw("h").value_or(""));
  return h == "true" || h == "on" || h == "1" || h == "t";
}

// Item text by its `x` index. An item without `x`, or with one past the end, gives nothing, and
// callers leave that item out.
std::optional<std::string> text_at(const std::vector<std::string>& texts, const XmlElement& item) {
  const auto x = item.attr_u32("x");
  if (!x || *x >= texts.size()) return std::nullopt;
  return texts[*x];
}

// The visible items of a field when one of its items is hidden; nothing otherwise.
std::optional<std::vector<std::string>> visible_items(const XmlElement* pivot_field, const ParsedCacheField& f) {
  const auto items = data_items(pivot_field);
  // Nothing means "no filter", which differs from an empty list: that is what results when each
  // data item is hidden.
  if (std::none_of(items.begin(), items.end(), [](const XmlElement* i) { return item_hidden(*i); })) return std::nullopt;
  std::vector<std::string> out;
  for (const XmlElement* item : items)
    if (!item_hidden(*item))
      if (auto text = text_at(f.item_texts(), *item)) out.push_back(std::move(*text));
  return out;
}

// pivotField elements run parallel to the cache fields, so the same index serves both. Null when
// the index is negative or past the end.
const XmlElement* nth_pivot_field(const XmlElement& root, std::int64_t x) {
  const XmlElement* fields = root.child("pivotFields");
  if (fields == nullptr || x < 0) return nullptr;
  const auto all = fields->children_named("pivotField");
  return static_cast<std::uint64_t>(x) < all.size() ? all[static_cast<std::size_t>(x)] : nullptr;
}

// Keeps negative entries such as -2, which read_axis_fields interprets; entries without `x` are
// dropped.
std::vector<std::int64_t> field_entries(const XmlElement* list) {
  std::vector<std::int64_t> out;
  if (list != nullptr)
    for (const XmlElement& c : list->children)
      if (auto x = c.attr_i64("x")) out.push_back(*x);
  return out;
}

// One side of the report as read from rowFields or colFields.
struct Axis {
  std::vector<model::PivotField> fields;
  // How many kept fields precede the values entry; empty when this axis has none.
  std::optional<std::size_t> values_at;
  // The first reason met on this axis, empty when its groupings can be computed again.
  std::string unrefreshable;
};

// Builds the fields of one axis in entry order. Filters implied by hidden items are appended to
// `hidden`, which the row and column calls share.
Axis read_axis_fields(WorkbookReadContext& ctx, const XmlElement& root, const ParsedPivotCache& cache,
                      const std::vector<std::int64_t>& entries, std::vector<model::PivotFilter>& hidden) {
  Axis axis;
  for (std::int64_t x : entries) {
    // -2 marks where the data fields sit among the others. Entries 3, -2, 5 give values_at 1; if
    // field 3 could not be resolved it is 0, since only kept fields are counted.
    if (x == -2) {
      axis.values_at = axis.fields.size();
      continue;
    }
    if (x < 0) continue;
    const auto resolved = resolve_axis_field(ctx, cache, x);
    if (!resolved) continue;
    model::PivotField field;
    field.source_col = resolved->name;
    field.date_group = resolved->date_group;
    field.groups = resolved->groups;
    if (axis.unrefreshable.empty()) axis.unrefreshable = resolved->unrefreshable;
    // Stays None unless sortType says ascending or descending; None is also what lets the
    // hand-made item order below be kept.
    field.sort = model::PivotSort::None;
    const XmlElement* pf = nth_pivot_field(root, x);
    if (pf != nullptr) {
      const auto sort = pf->attr_raw("sortType");
      if (sort == std::optional<std::string_view>("ascending")) field.sort = model::PivotSort::Asc;
      if (sort == std::optional<std::string_view>("descending")) field.sort = model::PivotSort::Desc;
    }
    // The index is in range, as resolve_axis_field has already refused others.
    const ParsedCacheField& f = cache.fields[static_cast<std::size_t>(x)];
    for (const XmlElement* item : data_items(pf))
      if (item->attr_bool("sd") == std::optional<bool>(false))
        if (auto text = text_at(f.item_texts(), *item)) field.collapsed_items.push_back(std::move(*text));
    // Items laid out by hand: the field's item list is their order, kept where it is not the
    // cache's. Groups are listed in the file's order, which no source order gives back.
    if (field.sort == model::PivotSort::None) {
      std::vector<std::string> order;
      bool cache_order = true;
      std::uint32_t last = 0;
      for (const XmlElement* item : data_items(pf)) {
        const auto at = item->attr_u32("x");
        if (!at || *at >= f.item_texts().size()) continue;
        // True while the indexes rise: 0, 2, 3 is cache order, 2, 0, 1 is not. The empty test lets
        // a first index of 0 through, which `*at > last` alone would refuse.
        cache_order = cache_order && (order.empty() || *at > last);
        last = *at;
        order.push_back(f.item_texts()[*at]);
      }
      // Plain fields whose items follow the cache leave item_order empty; fields with group labels
      // store it in either case.
      if (!cache_order || (f.group && !f.group->items.empty())) field.item_order = std::move(order);
    }
    // A column may appear more than once, for example as years and as months. Names are compared
    // without regard to case, and the first field with hidden items supplies the filter.
    if (auto visible = visible_items(pf, f)) {
      const std::string folded = core::to_lower(field.source_col);
      if (std::none_of(hidden.begin(), hidden.end(),
                       [&](const model::PivotFilter& h) { return core::to_lower(h.source_col) == folded; }))
        hidden.push_back({field.source_col, std::move(*visible)});
    }
    axis.fields.push_back(std::move(field));
  }
  return axis;
}

// Subtotal names as the file spells them; the lookup is exact, including case.
constexpr std::pair<std::string_view, model::PivotFunc> kPivotFuncs[] = {
    {"sum", model::PivotFunc::Sum},         {"count", model::PivotFunc::Count},
    {"average", model::PivotFunc::Average}, {"max", model::PivotFunc::Max},
    {"min", model::PivotFunc::Min},         {"product", model::PivotFunc::Product},
    {"countNums", model::PivotFunc::CountNumbers}, {"stdDev", model::PivotFunc::StdDev},
    {"stdDevp", model::PivotFunc::StdDevP}, {"var", model::PivotFunc::Var},
    {"varp", model::PivotFunc::VarP}};
// Indexed by the numeric value of PivotFunc when a data field has no name, so order and length
// must follow that enum. Count stands twice because counting numbers is labelled the same way.
constexpr std::string_view kFuncNames[] = {"Sum",     "Count",  "Average", "Max", "Min", "Product",
                                           "Count",   "StdDev", "StdDevp", "Var", "Varp"};

// Reads one data field: source column, function, show-as mode, number format and caption.
// Unsupported settings are warned about and left at the value's defaults, so the data field itself
// is kept.
model::PivotValue read_data_field(WorkbookReadContext& ctx, const XmlElement& df, const ParsedPivotCache& cache,
                                   const ParsedCacheField& f) {
  model::PivotValue v;
  v.source_col = f.name;
  // A field of groups holds no values of its own: its records are those of the field grouped.
  if (!f.is_database && f.group && f.group->base && *f.group->base < cache.fields.size())
    v.source_col = cache.fields[*f.group->base].name;
  if (auto sub = df.attr_raw("subtotal")) {
    auto it = std::find_if(std::begin(kPivotFuncs), std::end(kPivotFuncs), [&](const auto& p) { return p.first == *sub; });
    if (it != std::end(kPivotFuncs)) v.func = it->second;
    else ctx.warn("PivotTable function " + std::string(*sub) + " is not supported; using Sum");
  }
  // The newer show-as modes sit in an extension element. When one is present it decides alone, and
  // showDataAs is not consulted even if the extension's mode is unsupported.
  std::optional<std::string_view> show_ext;
  if (const XmlElement* ext_list = df.child("extLst"))
    for (const XmlElement* ext : ext_list->children_named("ext"))
      if (const XmlElement* inner = ext->child("dataField"); inner != nullptr && inner->attr_raw("pivotShowAs")) {
        show_ext = inner->attr_raw("pivotShowAs");
        break;
      }
  if (show_ext) {
    if (*show_ext == "rankDescending") v.show_as = model::ShowAs::Rank;
    else ctx.warn("PivotTable show-values-as " + std::string(*show_ext) + " is not supported");
  } else if (auto as = df.attr_raw("showDataAs"); as && *as != "normal") {
    if (*as == "percentOfTotal") v.show_as = model::ShowAs::PercentOfGrandTotal;
    else if (*as == "percentOfCol") v.show_as = model::ShowAs::PercentOfColumnTotal;
    else if (*as == "percentOfRow") v.show_as = model::ShowAs::PercentOfRowTotal;
    else if (*as == "runTotal") v.show_as = model::ShowAs::RunningTotal;
    else ctx.warn("PivotTable show-values-as " + std::string(*as) + " is not supported");
  }
  // Built-in ids are tried first, then the workbook's own formats; an id found in neither leaves
  // the number format unset.
  if (auto id = df.attr_u32("numFmtId")) {
    if (auto code = builtin_num_fmt(*id)) v.number_format = std::string(*code);
    else if (auto it = ctx.num_fmts.find(*id); it != ctx.num_fmts.end()) v.number_format = it->second;
  }
  // Without a caption one is made from the function and the field's own name: Average over Price
  // gives "Average of Price".
  if (auto name = df.attr_raw("name")) v.name = std::string(*name);
  else v.name = std::string(kFuncNames[static_cast<std::size_t>(v.func)]) + " of " + f.name;
  return v;
}

std::optional<model::PivotTable> build_table(WorkbookReadContext& ctx, const XmlElement& root,
                                             const ParsedPivotCache& cache, std::uint32_t next_id) {
  model::PivotTable table;
  const std::string written(root.attr_raw("name").value_or(""));
  // A blank name becomes, say, PivotTable3 for next_id 3; another name is kept untrimmed.
  table.name = core::trim_white_space(written).empty() ? "PivotTable" + std::to_string(next_id) : written;
  table.source = cache.source;
  table.refreshable = !cache.external;
  const XmlElement* location = root.child("location");
  std::string ref(location != nullptr ? location->attr_raw("ref").value_or("") : "");
  std::erase(ref, '$');
  const auto range = core::RangeRef::parse_a1(ref);
  if (!range || ref.empty()) {
    ctx.warn("PivotTable \"" + table.name + "\" has no valid location; kept as plain cells");
    return std::nullopt;
  }
  const XmlElement* pages = root.child("pageFields");
  const auto page_list = pages != nullptr ? pages->children_named("pageField") : std::vector<const XmlElement*>{};
  const core::RangeRef body = range->normalized();
  // The location covers the body without the page fields, so the anchor is the body's first cell
  // while last_range is stretched upward below.
  table.anchor = body.start;
  table.last_range = body;
  // Page fields take one row apiece plus one row between them and the body. With two page fields a
  // body at row 5 gives 5 - 3 = 2; at row 3 or less the start is clamped to 0, which keeps the
  // unsigned subtraction from wrapping.
  if (!page_list.empty())
    table.last_range->start.row =
        body.start.row > page_list.size() + 1 ? body.start.row - static_cast<std::uint32_t>(page_list.size() + 1) : 0;

  std::vector<model::PivotFilter> hidden;
  const auto row_entries = field_entries(root.child("rowFields"));
  const auto col_entries = field_entries(root.child("colFields"));
  // Rows are read before columns, so where both imply a filter on the same column the row field's
  // one is kept.
  Axis rows = read_axis_fields(ctx, root, cache, row_entries, hidden);
  Axis cols = read_axis_fields(ctx, root, cache, col_entries, hidden);
  table.rows = std::move(rows.fields);
  table.columns = std::move(cols.fields);
  // One reason is enough to rule out a refresh; the row axis's is preferred.
  const std::string& unrefreshable = rows.unrefreshable.empty() ? cols.unrefreshable : rows.unrefreshable;
  if (!unrefreshable.empty())
    table.unrefreshable = "PivotTable \"" + table.name + "\" was kept as the file holds it: " + unrefreshable + ".";

  for (const XmlElement* page : page_list) {
    const auto fld = page->attr_i64("fld");
    if (!fld || *fld < 0) continue;
    const auto resolved = resolve_axis_field(ctx, cache, *fld);
    if (!resolved) continue;
    model::PivotFilter filter{resolved->name, std::nullopt};
    const ParsedCacheField& f = cache.fields[static_cast<std::size_t>(*fld)];
    // A page field with `item` has a single selection, and an index out of range leaves the filter
    // without one. Without `item`, the selection is drawn from the field's hidden items, and stays
    // empty when none is hidden.
    if (auto item = page->attr_u32("item")) {
      if (*item < f.item_texts().size()) filter.selected = std::vector<std::string>{f.item_texts()[*item]};
    } else {
      filter.selected = visible_items(nth_pivot_field(root, *fld), f);
    }
    table.filters.push_back(std::move(filter));
  }
  // Page filters come first, in file order, followed by those implied by hidden row and column
  // items.
  for (model::PivotFilter& h : hidden) table.filters.push_back(std::move(h));

  if (rows.values_at) {
    table.values_on_rows = true;
    // Stored only when a row field follows the values entry. For entries 3, -2 values_at is 1 and
    // there is one row field, so the position is left unset.
    if (*rows.values_at < table.rows.size()) table.values_position = *rows.values_at;
  } else if (cols.values_at) {
    table.values_on_rows = false;
  } else {
    // Neither axis holds a -2 entry, so the definition's own attributes decide.
    table.values_on_rows = attr_true(root, "dataOnRows");
    if (table.values_on_rows)
      if (auto pos = root.attr_u32("dataPosition"); pos && *pos < table.rows.size()) table.values_position = *pos;
  }

  // The first real field, looking through rows and then columns, sets layout and subtotals for the
  // whole table, as the model holds one setting where the file has one per field.
  std::optional<std::int64_t> first_entry;
  for (const auto* list : {&row_entries, &col_entries})
    for (std::int64_t x : *list)
      if (!first_entry && x >= 0) first_entry = x;
  const XmlElement* layout_field = first_entry ? nth_pivot_field(root, *first_entry) : nullptr;
  if (layout_field != nullptr) {
    // Both attributes default to true, so a field is Tabular only when compact and outline are
    // both written as false.
    if (layout_field->attr_bool("compact").value_or(true)) table.layout = model::PivotLayout::Compact;
    else table.layout = layout_field->attr_bool("outline").value_or(true) ? model::PivotLayout::Outline
                                                                           : model::PivotLayout::Tabular;
    table.subtotals = layout_field->attr_bool("defaultSubtotal").value_or(true);
    table.subtotals_top = layout_field->attr_bool("subtotalTop").value_or(true);
  } else if (root.attr_bool("compact").value_or(true)) {
    table.layout = model::PivotLayout::Compact;
  } else {
    // On the definition itself a missing `outline` counts as false, unlike on a field.
    table.layout = attr_true(root, "outline") ? model::PivotLayout::Outline : model::PivotLayout::Tabular;
  }
  // A file's flag names the axis whose items its total follows: rowGrandTotals is the row
  // after the row items (our totals for columns), colGrandTotals the column after the column
  // items (our totals for rows). Real files and other readers lay them out so.
  table.grand_totals_cols = root.attr_bool("rowGrandTotals").value_or(true);
  table.grand_totals_rows = root.attr_bool("colGrandTotals").value_or(true);
  table.show_headers = root.attr_bool("showHeaders").value_or(true);
  // Clears the model's starting value, so a definition without style info ends up with an empty
  // style name.
  table.style.clear();
  if (const XmlElement* style = root.child("pivotTableStyleInfo")) table.style = std::string(style->attr_raw("name").value_or(""));
  // These features cause a warning but do not stop the table from being built.
  const XmlElement* filters = root.child("filters");
  if (root.child("calculatedItems") != nullptr || (filters != nullptr && filters->child("filter") != nullptr))
    ctx.warn("PivotTable \"" + table.name + "\": calculated items and label/value filters are not supported");

  if (const XmlElement* data = root.child("dataFields"))
    for (const XmlElement* df : data->children_named("dataField")) {
      const auto fld = df->attr_u32("fld");
      // A data field pointing outside the cache is skipped, so `values` may be shorter than the
      // file's list.
      if (!fld || *fld >= cache.fields.size()) continue;
      table.values.push_back(read_data_field(ctx, *df, cache, cache.fields[*fld]));
    }

  // Calculated fields belong to the cache, so they are listed whether or not this table shows
  // them. Blank names are skipped, and of names differing only in case the first is kept.
  for (const ParsedCacheField& f : cache.fields) {
    if (!f.formula || core::trim_white_space(f.name).empty()) continue;
    const std::string folded = core::to_lower(f.name);
    if (std::any_of(table.calculated_fields.begin(), table.calculated_fields.end(),
                    [&](const model::PivotCalcField& c) { return core::to_lower(c.name) == folded; }))
      continue;
    const std::string_view formula = core::trim_white_space(*f.formula);
    // Formulas are stored with a leading equals sign: both "Price*Qty" and "=Price*Qty" become
    // "=Price*Qty".
    table.calculated_fields.push_back({f.name, formula.starts_with('=') ? std::string(formula) : "=" + std::string(formula)});
  }
  return table;
}

// 64 MiB, passed as the limit for one part at a time.
constexpr std::uint64_t kMaxKeptPivotPart = std::uint64_t{64} << 20;

// Null when the part is absent or cannot be read within the limit; callers take that as "do not
// keep".
std::shared_ptr<const std::string> part_text(WorkbookReadContext& ctx, const std::string& part) {
  auto bytes = read_part_bytes(ctx.package, part, kMaxKeptPivotPart);
  if (!bytes || !*bytes) return nullptr;
  return std::make_shared<const std::string>(std::move(**bytes));
}

// A part kept to be written back unchanged: its deflated bytes where the package deflated it
// (a records part runs to tens of megabytes of text, a tenth of that deflated), else its text.
std::shared_ptr<const model::PackedPart> packed_part(WorkbookReadContext& ctx, const std::string& part) {
  auto entry = read_part_deflated(ctx.package, part, kMaxKeptPivotPart);
  if (!entry) return nullptr;
  // No entry without an error means the part has no deflated form to take over, so its plain text
  // is stored, flagged false and with a checksum of 0.
  if (!*entry) {
    auto text = read_part_bytes(ctx.package, part, kMaxKeptPivotPart);
    if (!text || !*text) return nullptr;
    const std::uint64_t size = (*text)->size();
    return std::make_shared<const model::PackedPart>(model::PackedPart{false, std::move(**text), 0, size});
  }
  model::PackedPart packed{true, {}, (*entry)->crc, (*entry)->size};
  // Joins the pieces into one run of bytes; the checksum and size are passed on from the package
  // entry.
  for (std::string& piece : (*entry)->packed) packed.bytes += piece;
  return std::make_shared<const model::PackedPart>(std::move(packed));
}

// The custom number formats a part names by id, with their codes.
void named_formats(WorkbookReadContext& ctx, std::string_view xml, std::vector<std::pair<std::uint32_t, std::string>>& out) {
  constexpr std::string_view kKey = "numFmtId=\"";
  for (std::size_t at = xml.find(kKey); at != std::string_view::npos; at = xml.find(kKey, at + 1)) {
    std::uint32_t id = 0;
    const char* first = xml.data() + at + kKey.size();
    // Parsing stops at the closing quote. An empty or overflowing number is skipped, and so are
    // built-in ids, for which no custom code has to be carried.
    const auto [end, ec] = std::from_chars(first, xml.data() + xml.size(), id);
    if (ec != std::errc() || end == first || builtin_num_fmt(id)) continue;
    const auto code = ctx.num_fmts.find(id);
    if (code == ctx.num_fmts.end()) continue;
    if (std::none_of(out.begin(), out.end(), [&](const auto& f) { return f.first == id; })) out.emplace_back(id, code->second);
  }
}

// The parts of a table as read, to be written back while it stays as read: its definition,
// its cache and the cache's records. Nothing when a part links more than the writer renumbers.
std::shared_ptr<const model::PivotFileParts> kept_parts(WorkbookReadContext& ctx, PivotReadState& state,
                                                        const std::string& table_part,
                                                        std::span<const Relationship> table_rels,
                                                        const std::string& cache_part, const ParsedPivotCache& cache,
                                                        const XmlElement& root, const model::PivotTable& table) {
  // The writer renumbers the cache id: a definition without one is written anew.
  if (table_rels.size() != 1 || !root.attr_u32("cacheId")) return nullptr;
  // Caches are kept once per part and shared by pointer. A failed attempt is stored as well, so
  // later tables over the same cache return early without reading it again.
  auto kept = state.kept_caches.find(cache_part);
  if (kept == state.kept_caches.end()) {
    KeptCache read;
    auto rels = read_part_relationships(ctx.package, cache_part);
    bool fine = rels.has_value();
    if (fine)
      for (const Relationship& r : *rels) {
        // Accepts at most one relationship, an internal one to the records: a second finds
        // read.records already set and fails. A cache with no relationships passes.
        fine = r.type == "pivotCacheRecords" && !r.external && !read.records;
        if (fine) read.records = packed_part(ctx, r.target);
        if (!fine || !read.records) {
          fine = false;
          break;
        }
      }
    // Read last, so a cache whose links or records were refused is left with no text, which is the
    // sign of failure tested below.
    if (fine) read.xml = part_text(ctx, cache_part);
    kept = state.kept_caches.emplace(cache_part, std::move(read)).first;
  }
  if (!kept->second.xml) return nullptr;
  auto table_xml = part_text(ctx, table_part);
  if (!table_xml) return nullptr;
  auto parts = std::make_shared<model::PivotFileParts>();
  // The table as it stands now, for comparing with later. The caller has set its id but not yet
  // its file parts, so this copy does not point back to the object being built.
  parts->as_read = table;
  parts->table_xml = *table_xml;
  parts->cache_key = cache_part;
  parts->cache_xml = kept->second.xml;
  parts->records = kept->second.records;
  if (cache.record_count && *cache.record_count >= 0) parts->record_count = static_cast<std::uint64_t>(*cache.record_count);
  for (const ParsedCacheField& f : cache.fields) {
    // Item sets are taken from source columns that list shared items; calculated and added group
    // fields are not columns of the source.
    if (!f.is_database || f.formula || f.items.empty()) continue;
    std::vector<std::string> items;
    for (const std::string& item : f.items) items.push_back(core::to_lower(item));
    // Sorted first because std::unique removes adjacent duplicates only: East, West, east become
    // east, west.
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    parts->field_items.emplace_back(f.name, std::move(items));
  }
  // `k` counts cache fields and finds the pivotField at the same place, so skipped fields must
  // still advance it.
  for (std::size_t k = 0; k < cache.fields.size(); ++k) {
    const ParsedCacheField& f = cache.fields[k];
    if (!f.is_database || f.formula) continue;
    model::PivotFileParts::Field field{f.name, f.dates, f.num_fmt_id, std::nullopt};
    if (const XmlElement* pf = nth_pivot_field(root, static_cast<std::int64_t>(k))) {
      field.num_fmt_id = pf->attr_u32("numFmtId");
      for (const XmlElement* item : data_items(pf))
        if (auto text = text_at(f.item_texts(), *item)) field.item_order.push_back(std::move(*text));
    }
    parts->fields.push_back(std::move(field));
  }
  // Both texts feed one list, so the formats used by the table and by its cache are carried
  // together.
  named_formats(ctx, parts->table_xml, parts->num_fmts);
  named_formats(ctx, *parts->cache_xml, parts->num_fmts);
  return parts;
}

}  // namespace

// Call before the sheets are read. Pairs cache ids with part names through the workbook's
// relationships; an entry lacking an id or a matching relationship is passed over, and a repeated
// cache id takes the last target.
std::shared_ptr<PivotReadState> read_pivot_cache_refs(const XmlElement& root, std::span<const Relationship> rels) {
  auto state = std::make_shared<PivotReadState>();
  if (const XmlElement* caches = root.child("pivotCaches"))
    for (const XmlElement* cache : caches->children_named("pivotCache")) {
      const auto id = cache->attr_u32("cacheId");
      const auto rel_id = cache->attr_raw("id");
      if (!id || !rel_id) continue;
      for (const Relationship& rel : rels)
        if (rel.id == *rel_id) {
          state->cache_targets[*id] = rel.target;
          break;
        }
    }
  return state;
}

// Reads the pivots linked from one sheet. Failures reading relationships or the table part are
// returned as errors, while an unusable table or cache skips that table and the loop goes on.
XlsxResult<std::vector<model::PivotTable>> read_sheet_pivot_tables(WorkbookReadContext& ctx, PivotReadState& state,
                                                                   std::string_view sheet_part,
                                                                   std::string_view sheet_name) {
  auto rels = read_part_relationships(ctx.package, sheet_part);
  if (!rels) return std::unexpected(rels.error());
  std::vector<model::PivotTable> out;
  for (const Relationship& rel : *rels) {
    if (rel.type != "pivotTable" || rel.external) continue;
    auto loaded = read_part_xml_or_warn(ctx.package, rel.target, ctx.warnings);
    if (!loaded) return std::unexpected(loaded.error());
    if (!*loaded) continue;
    const XmlElement& root = **loaded;
    if (root.name != "pivotTableDefinition") {
      ctx.warn(rel.target + " is not a PivotTable definition; skipped");
      continue;
    }
    auto table_rels = read_part_relationships(ctx.package, rel.target);
    if (!table_rels) return std::unexpected(table_rels.error());
    // The table's own relationship decides; the workbook's cache id is consulted when there is
    // none.
    std::optional<std::string> cache_part;
    for (const Relationship& r : *table_rels)
      if (r.type == "pivotCacheDefinition" && !r.external) {
        cache_part = r.target;
        break;
      }
    if (!cache_part)
      if (auto id = root.attr_u32("cacheId"))
        if (auto it = state.cache_targets.find(*id); it != state.cache_targets.end()) cache_part = it->second;
    if (!cache_part) {
      ctx.warn("PivotTable in " + rel.target + " has no cache; kept as plain cells");
      continue;
    }
    auto parsed = state.parsed_caches.find(*cache_part);
    // The result is stored even when empty, which is what keeps parse_cache to one run per cache
    // part.
    if (parsed == state.parsed_caches.end())
      parsed = state.parsed_caches.emplace(*cache_part, parse_cache(ctx, *cache_part, sheet_name)).first;
    if (!parsed->second) continue;
    auto table = build_table(ctx, root, *parsed->second, state.next_id);
    if (!table) continue;
    // Set before kept_parts, which copies the table into as_read. A table that was skipped uses up
    // no id.
    table->id = state.next_id;
    // Stops at the largest value instead of wrapping round to 0.
    if (state.next_id != std::numeric_limits<std::uint32_t>::max()) ++state.next_id;
    // May be null, in which case the table is still returned, just without parts to write back.
    table->file_parts.parts = kept_parts(ctx, state, rel.target, *table_rels, *cache_part, *parsed->second, root, *table);
    out.push_back(std::move(*table));
  }
  return out;
}

// Records, for refreshable pivots that kept their file parts, the source sheet's identity, range,
// date system and cells as they are at this moment. It must run before the workbook is edited, or
// the record would no longer show what was read.
void note_pivot_sources(model::Workbook& workbook) {
  const bool uses_1904 = workbook.date_system == core::DateSystem::D1904;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const std::vector<model::PivotTable>& pivots = workbook.sheet(i)->pivots;
    // Slot j belongs to pivot j; a null slot means no source was recorded for it.
    std::vector<std::shared_ptr<const model::PivotSourceAsRead>> sources(pivots.size());
    bool any = false;
    for (std::size_t j = 0; j < pivots.size(); ++j) {
      if (pivots[j].file_parts.get() == nullptr || !pivots[j].refreshable) continue;
      // The pivot's sheet index is passed along with the source text. A source that cannot be
      // resolved to a sheet of this workbook is passed over.
      const auto source = resolve_pivot_source(workbook, pivots[j].source, i);
      if (!source || source->sheet >= workbook.sheet_count()) continue;
      const model::Sheet& over = *workbook.sheet(source->sheet);
      sources[j] = std::make_shared<const model::PivotSourceAsRead>(
          model::PivotSourceAsRead{over.identity, source->range, uses_1904, over.cells});
      any = true;
    }
    // Sheets with nothing to record are not opened for writing.
    if (!any) continue;
    model::Sheet& sheet = *workbook.sheet_mut(i);
    // Written in a second pass, after the reads through the const reference to this sheet's pivots
    // are done.
    for (std::size_t j = 0; j < sources.size(); ++j) sheet.pivots[j].file_parts.source = std::move(sources[j]);
  }
}

}  // namespace tabulon::xlsx
