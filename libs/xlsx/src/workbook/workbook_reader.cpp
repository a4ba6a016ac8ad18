// The workbook package reader: finds the workbook part, reads styles, theme, shared strings
// and workbook settings, then every worksheet (their rows at once, beside the shared strings),
// then defined names and document properties.
#include "tabulon/xlsx/workbook_reader.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>
#include <optional>
#include <span>
#include <utility>

#include "passthrough/passthrough.hpp"
#include "workbook/read_context.hpp"
#include "workbook/records/pivot_parts.hpp"
#include "workbook/records/sheet_records.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/discard.hpp"
#include "tabulon/core/pieces.hpp"
#include "tabulon/core/unicode.hpp"
#include "workbook/feature_bags.hpp"
#include "workbook/formula_convert.hpp"
#include "workbook/rich_runs.hpp"
#include "workbook/shared_strings_scan.hpp"
#include "workbook/read_pool.hpp"
#include "workbook/reader_helpers.hpp"
#include "workbook/styles_reader.hpp"
#include "xml/xml_stream.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint64_t kMaxPartBytes = 536'870'912;
constexpr std::string_view kDefaultWorkbookPart = "xl/workbook.xml";
// Of the threads reading at once, the most reading tasks (the shared strings, a sheet's rows,
// each holding its text's slices and pieces) rather than pieces of a sheet.
constexpr unsigned kMostTasks = 8;

// An optional XML part by relationship type: nothing when absent or unreadable (warned).
XlsxResult<std::optional<XmlElement>> related_xml(WorkbookReadContext& ctx, std::span<const Relationship> rels,
                                                  std::string_view type) {
  const Relationship* rel = find_relationship_by_type(rels, type);
  if (rel == nullptr) return std::optional<XmlElement>();
  return read_part_xml_or_warn(ctx.package, rel->target, ctx.warnings);
}

void read_styles(WorkbookReadContext& ctx, model::Workbook& wb, const XmlElement& root,
                 const std::vector<bool>& checkboxes) {
  StylesPart styles = read_styles_part(root, checkboxes);
  ctx.palette = std::move(styles.palette);
  ctx.dxfs = std::move(styles.dxfs);
  ctx.num_fmts = styles.num_fmts;
  wb.cell_styles = std::move(styles.named_styles);
  if (styles.cell_xfs.empty()) return;
  model::Style base;
  base.font = styles.cell_xfs.front().font;
  wb.styles = model::StyleTable::from_styles({base});
  // Every xf is interned, xf 0 included: cells that use it keep its format and protection.
  ctx.style_map.reserve(styles.cell_xfs.size());
  for (model::Style& style : styles.cell_xfs) ctx.style_map.push_back(wb.styles.intern(std::move(style)));
  constexpr float kBaseFontSize = 11.0f;
  const auto grows = [](const model::Style& style) {
    const bool turned = style.align.rotation != 0 && style.align.rotation != 255;
    return style.align.wrap || turned || style.font.size > kBaseFontSize;
  };
  for (const model::Style& style : wb.styles.styles()) ctx.row_growing_styles.push_back(grows(style));
}

// The shared-string table at `target`, warning into `warnings`; it is finished however this
// ends. `stop`, given when the table is read beside the sheets, ends the reading early (its
// answer is then not used).
XlsxStatus read_shared_strings(WorkbookReadContext& ctx, const std::string& target, std::vector<std::string>& warnings,
                               const std::atomic<bool>* stop = nullptr) {
  struct Finish {
    SharedStringTable& table;
    ~Finish() { table.finish(); }
  } finish{ctx.shared_strings};
  // Read beside the sheets (`stop` given), the part is never held whole: the sheets' texts
  // are held at the same time, and the table's reader is no slower in slices.
  const std::uint64_t whole_below = stop != nullptr ? 0 : ctx.options.stream_bytes;
  const StringsScanEnd scanned = scan_shared_strings(ctx, target, warnings, stop, kMaxPartBytes, whole_below);
  if (scanned.how == StringsScan::Read) return {};
  if (scanned.how == StringsScan::Stopped) return std::unexpected(XlsxError::xml("stopped"));
  if (scanned.how == StringsScan::Failed) return std::unexpected(*scanned.failure);
  // The tree reads the part, passing over the strings the scan gave (the same as its first).
  std::size_t given = scanned.given;
  static constexpr std::string_view kIntercepted[] = {"si"};
  const auto take = [&](XmlElement&& si) -> XlsxStatus {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return std::unexpected(XlsxError::xml("stopped"));
    if (given != 0) {
      --given;
      return {};
    }
    ctx.shared_strings.push({ctx.cell_text(string_item_text(si), warnings), string_item_runs(si)});
    return {};
  };
  // Read while inflated, so a large part is never held whole beside its strings.
  XmlStreamParser parser(kIntercepted, take);
  StreamedPart streamed = stream_part_xml(ctx.package, target, kMaxPartBytes, parser, scanned.counted, whole_below);
  if (!streamed.read) return std::unexpected(streamed.read.error());
  if (!*streamed.read) {
    add_warning(warnings, "missing part " + target);
    return {};
  }
  XlsxResult<XmlElement> parsed = std::unexpected(XlsxError::xml("not read"));
  bool cut_short = false;
  if (streamed.not_utf8) {  // converted text is read whole
    std::optional<std::string> bytes = std::move(streamed.whole_bytes);
    if (!bytes) {
      auto read = read_part_bytes(ctx.package, target, kMaxPartBytes);
      if (!read) return std::unexpected(read.error());
      bytes = std::move(*read);
    }
    parsed = parse_xml(bytes.value_or(""), kIntercepted, take, {}, &cut_short);
  } else {
    parsed = streamed.parse_fault ? XlsxResult<XmlElement>(std::unexpected(*streamed.parse_fault)) : parser.finish();
    cut_short = !streamed.parse_fault && parser.cut_short();
  }
  if (!parsed) {
    add_warning(warnings, "shared strings are damaged (" + parsed.error().display() + "); kept " +
                              std::to_string(ctx.shared_strings.size()) + " strings");
  } else if (cut_short) {
    // Cells past the last string read show empty; a save would keep them so.
    add_warning(warnings, "shared strings are damaged (their text ends early); kept " +
                              std::to_string(ctx.shared_strings.size()) + " strings");
  }
  return {};
}

// The strings of a large table let go on every reading thread once the sheets are read: each
// costs a cache miss (its text is shared with the cells), and one by one they would hold up
// the end of the read (950,000 strings: about 20 ms).
constexpr std::size_t kSpreadReleaseFrom = 65'536;
void release_shared_strings(WorkbookReadContext& ctx) {
  SharedStringTable& table = ctx.shared_strings;
  const std::size_t count = table.size();
  if (ctx.pool == nullptr || count < kSpreadReleaseFrom) return;
  const std::size_t parts = ctx.pool->threads();
  std::atomic<std::size_t> left = parts;
  for (std::size_t part = 0; part < parts; ++part)
    ctx.pool->add_job([&table, &left, first = count * part / parts, last = count * (part + 1) / parts] {
      table.destroy_strings(first, last);
      left.fetch_sub(1, std::memory_order_acq_rel);
    });
  ctx.pool->help_until([&] { return left.load(std::memory_order_acquire) == 0; });
  table.release();
}

// The shared strings read on the pool while the parts before the sheets and the sheets' rows
// are read; a cell waits only for the string it names. Their warnings and failure are held
// until `join`, where one pass would meet them.
class SharedStringsReading {
 public:
  SharedStringsReading(WorkbookReadContext& ctx, std::string target) : ctx_(ctx), target_(std::move(target)) {
    ctx.shared_strings.open();
    ctx.pool->add_task([this] {
      try {
        status_ = read_shared_strings(ctx_, target_, warnings_, &stop_);
      } catch (...) {
        failure_ = std::current_exception();
      }
      done_.count_down();
    });
  }
  SharedStringsReading(const SharedStringsReading&) = delete;
  SharedStringsReading& operator=(const SharedStringsReading&) = delete;
  // A read given up early (another part failed) stops soon; the table must not outlive it.
  ~SharedStringsReading() {
    stop_ = true;
    done_.wait();
  }

  // Waits for the table; its warnings join the workbook's. Errors: the table's read failed.
  XlsxStatus join() {
    done_.wait();
    if (failure_) std::rethrow_exception(failure_);
    for (std::string& warning : warnings_) ctx_.warn(std::move(warning));
    warnings_.clear();
    return status_;
  }

 private:
  WorkbookReadContext& ctx_;
  const std::string target_;
  std::vector<std::string> warnings_;
  XlsxStatus status_;
  std::exception_ptr failure_;
  std::atomic<bool> stop_ = false;
  std::latch done_{1};
};

void read_calc(const XmlElement& calc, model::CalcSettings& out) {
  const auto mode = calc.attr_raw("calcMode");
  out.mode = mode == std::optional<std::string_view>("manual")       ? model::CalcMode::Manual
             : mode == std::optional<std::string_view>("autoNoTable") ? model::CalcMode::AutomaticExceptTables
                                                                      : model::CalcMode::Automatic;
  out.iterative = is_true(calc, "iterate");
  if (auto n = calc.attr_u32("iterateCount")) out.set_max_iterations(*n == 0 ? 1 : *n);
  if (auto d = calc.attr_f64("iterateDelta")) out.max_change = std::abs(*d);
  out.precision_as_displayed = is_false(calc, "fullPrecision");
}

void read_defined_names(const XmlElement& names, const std::vector<std::optional<std::size_t>>& slots,
                        model::Workbook& wb) {
  for (const XmlElement& dn : names.children) {
    if (dn.name != "definedName") continue;
    auto name = dn.attr_raw("name");
    if (!name) continue;
    std::optional<std::size_t> scope;
    if (auto local = dn.attr_u32("localSheetId")) {
      if (*local >= slots.size() || !slots[*local]) continue;
      scope = *slots[*local];
    }
    const std::string text(core::trim_white_space(dn.text));
    const std::string lower = core::ascii_lower(*name);
    if (lower == "_xlnm._filterdatabase" || lower.starts_with("_xlchart.")) continue;
    if (lower == "_xlnm.print_area" || lower == "_xlnm.print_titles") {
      if (!scope) continue;
      model::Sheet& sheet = model::sheet_make_mut(wb.sheets[*scope]);
      if (lower == "_xlnm.print_area") {
        sheet.print.print_area = parse_print_area_ranges(text);
      } else {
        PrintTitles titles = parse_print_titles(text);
        sheet.print.title_rows = titles.rows;
        sheet.print.title_cols = titles.columns;
      }
      continue;
    }
    model::DefinedName out;
    out.name = std::string(*name);
    out.scope = scope;
    out.formula = name_formula_from_file(text);
    out.comment = text_attr(dn, "comment");
    out.hidden = is_true(dn, "hidden");
    wb.names.push_back(std::move(out));
  }
}

void read_doc_props(PackageReader& package, std::span<const Relationship> root_rels, model::DocProps& props) {
  auto text_of = [](const XmlElement& root, std::string_view child) {
    const XmlElement* c = root.child(child);
    return c != nullptr ? c->text : std::string();
  };
  if (const Relationship* core_rel = find_relationship_by_type(root_rels, "core-properties")) {
    if (auto root = read_part_as_xml(package, core_rel->target); root && *root) {
      props.title = text_of(**root, "title");
      props.subject = text_of(**root, "subject");
      props.author = text_of(**root, "creator");
      props.keywords = text_of(**root, "keywords");
      props.description = text_of(**root, "description");
    }
  }
  if (const Relationship* ext = find_relationship_by_type(root_rels, "extended-properties")) {
    if (auto root = read_part_as_xml(package, ext->target); root && *root) props.company = text_of(**root, "Company");
  }
}

// The workbook part named by the package relationships, else the usual name. Errors: no
// workbook part (an OpenDocument file is named as such), a root that is not a workbook.
struct WorkbookPart {
  std::string name;
  XmlElement root;
};
XlsxResult<WorkbookPart> find_workbook_part(PackageReader& package,
                                            std::span<const Relationship> root_rels) {
  const auto office = rels_office_document(root_rels);
  std::string part = office.empty() ? std::string(kDefaultWorkbookPart) : office.front()->target;
  auto workbook_xml = read_part_as_xml(package, part);
  if (!workbook_xml) return std::unexpected(workbook_xml.error());
  if (!*workbook_xml) {
    if (part != kDefaultWorkbookPart && package_has_part(package, kDefaultWorkbookPart)) {
      part = kDefaultWorkbookPart;
      workbook_xml = read_part_as_xml(package, part);
      if (!workbook_xml) return std::unexpected(workbook_xml.error());
      if (!*workbook_xml) return std::unexpected(XlsxError::spreadsheet("no workbook part"));
    } else if (package_has_part(package, "content.xml")) {
      return std::unexpected(XlsxError::spreadsheet("this is an OpenDocument file, not XLSX"));
    } else {
      return std::unexpected(XlsxError::spreadsheet("no workbook part"));
    }
  }
  if ((*workbook_xml)->name != "workbook")
    return std::unexpected(XlsxError::spreadsheet("unexpected root element <" + (*workbook_xml)->name +
                                                  "> in workbook part"));
  return WorkbookPart{std::move(part), std::move(**workbook_xml)};
}

// The parts every sheet reads through: styles (with the check boxes of the feature bags),
// theme, shared strings (unless they are read beside, `strings_beside`) and the persons of
// threaded comments.
XlsxStatus read_shared_parts(WorkbookReadContext& ctx, std::span<const Relationship> rels,
                             model::Workbook& wb, bool strings_beside) {
  std::vector<bool> checkboxes;
  {
    auto bags = related_xml(ctx, rels, "FeaturePropertyBag");
    if (!bags) return std::unexpected(bags.error());
    if (*bags) checkboxes = read_feature_property_bags(**bags);
  }
  if (find_relationship_by_type(rels, "styles") == nullptr) {
    ctx.warn("no styles part");
  } else {
    auto styles = related_xml(ctx, rels, "styles");
    if (!styles) return std::unexpected(styles.error());
    if (*styles) read_styles(ctx, wb, **styles, checkboxes);
  }
  {
    auto theme = related_xml(ctx, rels, "theme");
    if (!theme) return std::unexpected(theme.error());
    if (*theme) wb.theme = read_theme_part(**theme);
  }
  if (const Relationship* rel = find_relationship_by_type(rels, "sharedStrings"); rel != nullptr && !strings_beside)
    if (auto status = read_shared_strings(ctx, rel->target, ctx.warnings); !status) return std::unexpected(status.error());
  if (const Relationship* person = find_relationship_by_type(rels, "person"))
    if (auto root = read_part_as_xml(ctx.package, person->target); root && *root)
      for (const XmlElement& p : (*root)->children)
        if (auto id = p.attr_raw("id"), name = p.attr_raw("displayName"); p.name == "person" && id && name)
          ctx.persons[std::string(*id)] = std::string(*name);
  return {};
}

// Date system, calculation settings, structure protection, and which defined names hold a
// single value (cells read later need to know).
void read_workbook_settings(WorkbookReadContext& ctx, const XmlElement& book, model::Workbook& wb) {
  if (const XmlElement* pr = book.child("workbookPr"); pr != nullptr && is_true(*pr, "date1904")) {
    ctx.date_system = core::DateSystem::D1904;
    wb.date_system = core::DateSystem::D1904;
  }
  if (const XmlElement* calc = book.child("calcPr")) read_calc(*calc, wb.calc);
  if (const XmlElement* protection = book.child("workbookProtection")) {
    wb.protected_structure = is_true(*protection, "lockStructure");
    if (wb.protected_structure) wb.structure_password = read_password_hash(*protection, "workbook");
  }
  if (const XmlElement* names = book.child("definedNames"))
    for (const XmlElement* dn : names->children_named("definedName"))
      if (auto name = dn->attr_raw("name")) {
        const std::string_view text = core::trim_white_space(dn->text);
        if (is_single_value_formula(text)) ctx.single_value_names.insert(core::ascii_lower(*name));
        if (core::ascii_lower(*name).starts_with("_xlchart."))
          ctx.chart_names[core::ascii_lower(*name)] = name_formula_from_file(text);
      }
}

// One `sheet` entry: its worksheet, or nothing (warned) when it has no part or is not a
// worksheet. Errors: a size limit.
// The relationship of a `sheet` entry, or null.
const Relationship* sheet_entry_relationship(const XmlElement& entry, std::span<const Relationship> rels) {
  if (auto id = entry.attr_raw("id"))
    for (const Relationship& r : rels)
      if (r.id == *id) return &r;
  return nullptr;
}

// `rows` are the sheet's rows read ahead, else null (read here).
XlsxResult<std::optional<model::Sheet>> read_sheet_entry(WorkbookReadContext& ctx, GatherContext& gather,
                                                         const XmlElement& entry,
                                                         std::span<const Relationship> rels,
                                                         const model::Workbook& wb, std::size_t position,
                                                         WorksheetRows* rows) {
  const std::string written(entry.attr_raw("name").value_or(""));
  const Relationship* rel = sheet_entry_relationship(entry, rels);
  if (rel == nullptr) {
    ctx.warn("sheet \"" + written + "\" has no part; skipped");
    return std::nullopt;
  }
  if (rel->type == "chartsheet") return std::nullopt;  // kept with the workbook's kept content
  if (rel->type != "worksheet") {
    ctx.warn("sheet \"" + written + "\" is a " + rel->type + " and was skipped");
    return std::nullopt;
  }
  std::vector<std::string> existing;
  for (const auto& s : wb.sheets) existing.push_back(s->name);
  std::string name = unique_sheet_name(existing, written, position);
  auto sheet = rows != nullptr ? finish_worksheet(ctx, rel->target, *rows) : read_worksheet(ctx, rel->target, name);
  const bool read = sheet.has_value();
  if (!sheet) {
    if (sheet.error().kind == XlsxErrorKind::TooLarge) return std::unexpected(sheet.error());
    ctx.warn("sheet \"" + name + "\" could not be read: " + sheet.error().display());
    sheet = model::Sheet(name);
  } else if (ctx.pivots) {
    auto pivots = read_sheet_pivot_tables(ctx, *ctx.pivots, rel->target, name);
    if (!pivots && pivots.error().kind == XlsxErrorKind::TooLarge) return std::unexpected(pivots.error());
    if (!pivots) ctx.warn("PivotTables on sheet \"" + name + "\" could not be read: " + pivots.error().display());
    else sheet->pivots = std::move(*pivots);
  }
  std::vector<ObjectPart> objects;
  for (auto& [id, part] : ctx.object_parts) objects.push_back({id, std::move(part)});
  ctx.object_parts.clear();
  std::vector<ValueLinkRead> links;
  for (auto& [at, value] : ctx.value_links) links.push_back({at, std::move(value)});
  ctx.value_links.clear();
  if (read)
    sheet->passthrough = gather_sheet_passthrough(gather, ctx.package, *sheet, rel->target, {objects, links}, ctx.warnings);
  const auto state = entry.attr_raw("state");
  sheet->visibility = state == std::optional<std::string_view>("hidden")       ? model::Visibility::Hidden
                      : state == std::optional<std::string_view>("veryHidden") ? model::Visibility::VeryHidden
                                                                               : model::Visibility::Visible;
  return std::move(*sheet);
}

// Every worksheet in workbook order (at least one) and the active one. Gives, per `sheet`
// entry, the index of the sheet read from it, for sheet-scoped names. `strings` are the
// shared strings still being read, else null. Errors: a size limit, a failed read of the
// shared strings.
XlsxResult<std::vector<std::optional<std::size_t>>> read_sheets(WorkbookReadContext& ctx, GatherContext& gather,
                                                                const XmlElement& book,
                                                                std::span<const Relationship> rels,
                                                                model::Workbook& wb, SharedStringsReading* strings) {
  std::vector<std::optional<std::size_t>> slots;
  const XmlElement* sheets = book.child("sheets");
  // The worksheets and their names are known before any is read, so their rows can be read
  // at once (beside the shared strings); the rest of each sheet is read in order below, as
  // one pass would.
  std::vector<std::shared_ptr<WorksheetRows>> ahead;
  if (sheets != nullptr && ctx.pool != nullptr) {
    std::vector<WorksheetToRead> to_read;
    std::vector<std::string> names;
    std::size_t position = 0;
    for (const XmlElement& entry : sheets->children) {
      if (entry.name != "sheet") continue;
      const Relationship* rel = sheet_entry_relationship(entry, rels);
      if (rel != nullptr && rel->type == "worksheet") {
        names.push_back(unique_sheet_name(names, std::string(entry.attr_raw("name").value_or("")), position));
        to_read.push_back({rel->target, names.back()});
      }
      ++position;
    }
    ahead = read_worksheets_rows(ctx, to_read);
  }
  if (strings != nullptr)
    if (auto read = strings->join(); !read) return std::unexpected(read.error());
  if (sheets != nullptr) {
    std::size_t next_ahead = 0;
    for (const XmlElement& entry : sheets->children) {
      if (entry.name != "sheet") continue;
      WorksheetRows* rows = nullptr;
      if (ctx.pool != nullptr) {
        const Relationship* rel = sheet_entry_relationship(entry, rels);
        if (rel != nullptr && rel->type == "worksheet") rows = ahead[next_ahead++].get();
      }
      auto sheet = read_sheet_entry(ctx, gather, entry, rels, wb, slots.size(), rows);
      if (!sheet) return std::unexpected(sheet.error());
      if (!*sheet) {
        slots.emplace_back();
        continue;
      }
      slots.emplace_back(wb.sheets.size());
      wb.sheets.emplace_back(std::move(**sheet));
    }
  }
  if (wb.sheets.empty()) {
    ctx.warn("the workbook has no worksheets; added an empty sheet");
    wb.sheets.emplace_back(model::Sheet("Sheet1"));
  }
  std::uint32_t active_tab = 0;
  if (const XmlElement* views = book.child("bookViews"))
    if (const XmlElement* view = views->child("workbookView")) active_tab = view->attr_u32("activeTab").value_or(0);
  wb.active_sheet = active_tab < slots.size() && slots[active_tab] ? *slots[active_tab] : 0;
  return slots;
}

// The macro project is kept as bytes (never run). Errors: a size limit.
XlsxStatus read_macros(WorkbookReadContext& ctx, std::span<const Relationship> rels, model::Workbook& wb) {
  const Relationship* vba = find_relationship_by_type(rels, "vbaProject");
  if (vba == nullptr) return {};
  auto data = read_part_bytes(ctx.package, vba->target, kMaxPartBytes);
  if (!data) {
    if (data.error().kind == XlsxErrorKind::TooLarge) return std::unexpected(data.error());
    ctx.warn("macros (VBA project) could not be read and were dropped: " + data.error().display());
  } else if (!*data) {
    ctx.warn("macros (VBA project) reference a missing part and were dropped");
  } else {
    wb.vba_project = std::vector<std::uint8_t>((*data)->begin(), (*data)->end());
    ctx.warn("macros (VBA project) were kept but not executed");
  }
  return {};
}

// `threads`: threads reading at once (below 2, one pass). `expanded` gets the bytes the
// package inflated.
XlsxResult<ImportedWorkbook> read_package(std::string_view bytes, const ReadOptions& options, unsigned threads,
                                          std::uint64_t& expanded) {
  auto package = open_package(bytes);
  if (!package) return std::unexpected(package.error());
  WorkbookReadContext ctx(*package);
  ctx.options = options;
  ctx.palette.assign(default_indexed_palette().begin(), default_indexed_palette().end());
  std::optional<ReadPool> pool;  // after the context: its threads end before what they read
  if (threads >= 2) {
    pool.emplace(threads, kMostTasks);
    // The order on the pool counts on the shared strings being read beside the rest: with no
    // worker lent, one pass.
    if (pool->threads() >= 2) {
      ctx.pool = &*pool;
    } else {
      pool.reset();
    }
  }

  auto root_rels = read_part_relationships(*package, "");
  if (!root_rels) return std::unexpected(root_rels.error());
  auto book = find_workbook_part(*package, *root_rels);
  if (!book) return std::unexpected(book.error());
  auto rels = read_part_relationships(*package, book->name);
  if (!rels) return std::unexpected(rels.error());
  // The shared strings need nothing read after the workbook's relationships, so they are read
  // from here on beside the rest (before the pool ends: the reading ends first).
  std::optional<SharedStringsReading> strings;
  if (const Relationship* rel = find_relationship_by_type(*rels, "sharedStrings"); rel != nullptr && pool)
    strings.emplace(ctx, rel->target);
  std::optional<KeptPart> rich_value_types;
  if (auto values = read_cell_pictures(ctx, *rels)) {
    ctx.value_pictures = std::move(values->pictures);
    ctx.value_kept = std::move(values->kept);
    if (values->types_part)
      rich_value_types = KeptPart{values->types_part->first, values->types_part->second, {}, values->types_bytes};
  } else
    ctx.warn("cell-picture data could not be read (" + values.error().display() + "); scalar fallbacks were retained");

  model::Workbook wb;
  wb.sheets.clear();
  if (auto shared = read_shared_parts(ctx, *rels, wb, strings.has_value()); !shared)
    return std::unexpected(shared.error());
  read_workbook_settings(ctx, book->root, wb);
  ctx.pivots = read_pivot_cache_refs(book->root, *rels);
  GatherContext gather = read_gather_context(*package);
  auto slots = read_sheets(ctx, gather, book->root, *rels, wb, strings ? &*strings : nullptr);
  if (!slots) return std::unexpected(slots.error());
  const std::vector<std::string> slicer_caches = finish_slicers(ctx, book->root, *rels, wb);
  if (const XmlElement* names = book->root.child("definedNames")) read_defined_names(*names, *slots, wb);
  // A slicer cache's name is written again with it.
  std::erase_if(wb.names, [&](const model::DefinedName& name) {
    return !name.scope && std::ranges::any_of(slicer_caches, [&](const std::string& cache) {
             return core::eq_ignore_ascii_case(cache, name.name);
           });
  });
  read_doc_props(*package, *root_rels, wb.props);
  if (auto macros = read_macros(ctx, *rels, wb); !macros) return std::unexpected(macros.error());
  std::vector<bool> became_worksheet;
  for (const auto& slot : *slots) became_worksheet.push_back(slot.has_value());
  wb.passthrough = gather_workbook_passthrough(gather, *package, book->name, book->root, became_worksheet, ctx.warnings);
  // The rich-value types go with the workbook's kept content, written whenever rich values are.
  if (rich_value_types && gather.enabled) {
    const KeptContent* kept = kept_content(wb.passthrough);
    auto record = kept != nullptr ? std::make_shared<KeptContent>(*kept) : std::make_shared<KeptContent>();
    record->rich_value_types = std::move(rich_value_types);
    wb.passthrough = std::move(record);
  }

  release_shared_strings(ctx);
  wb.rewrite_all_formulas();
  note_pivot_sources(wb);
  expanded = package->expanded_bytes();
  return ImportedWorkbook{std::move(wb), std::move(ctx.warnings)};
}

}  // namespace

// Inflated bytes past which the heaps of the reading threads are to be trimmed after reading.
constexpr std::uint64_t kTrimAfterBytes = std::uint64_t{64} << 20;

XlsxResult<ImportedWorkbook> read_xlsx(std::string_view bytes, const ReadOptions& options) {
  const unsigned threads = core::threads_for(options.threads, core::kMostWorkThreads);
  std::uint64_t expanded = 0;
  auto read = read_package(bytes, options, threads, expanded);
  // A part that fails may fail another way read beside others (the shared strings are read in
  // slices then): such a package is read again in one pass, so the answer is the one-pass
  // answer. A package refused for its size is not: the budget is charged before inflating,
  // so reads running together never pass it, and reading a bomb twice only doubles its cost.
  if (threads >= 2 && !read && read.error().kind != XlsxErrorKind::TooLarge)
    read = read_package(bytes, options, 1, expanded);
  // The text of a large package was inflated and freed on every reading thread, each with its
  // own heap that keeps what was freed: handed back, so the program holds its model and not
  // the model beside the text it came from; after the caller's next step when the read
  // succeeded (a recalculation takes some of it again instead of fresh pages, and runs
  // without the trim holding the heaps it allocates from), at once when it failed.
  if (threads >= 2 && expanded >= kTrimAfterBytes) {
    if (read) {
      read->trim_heaps = true;
    } else {
      core::trim_heaps_aside();
    }
  }
  return read;
}

}  // namespace tabulon::xlsx
