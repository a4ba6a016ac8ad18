// Pictures placed in cells: the chain from a cell's value-metadata index through the metadata
// part and the rich values to an image part, followed once per workbook before the sheets.
// Whatever breaks the chain leaves the cells concerned with their #VALUE! fallback.

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workbook/part_writers.hpp"
#include "workbook/read_context.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "xml/text_numbers.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::uint64_t kMaxRichPartBytes = 16ull << 20;
constexpr std::uint64_t kMaxCellPictureRead = 16ull << 20;
// Limits each list that records() gathers, not their sum.
constexpr std::size_t kMaxRecords = 100'000;

using Records = std::vector<const XmlElement*>;

// Failure has two levels. A part over the size limit is an error that ends the read; a missing,
// damaged or wrongly rooted part gives a warning and an empty optional, on which the caller goes
// on without cell pictures.
XlsxResult<std::optional<XmlElement>> read_rich_part(WorkbookReadContext& ctx, const std::string& name,
                                                     std::string_view root) {
  auto bytes = read_part_bytes(ctx.package, name, kMaxRichPartBytes);
  if (!bytes) {
    if (bytes.error().kind == XlsxErrorKind::TooLarge) return std::unexpected(bytes.error());
    ctx.warn("missing or damaged cell-picture part " + name + ": " + bytes.error().display());
    return std::optional<XmlElement>();
  }
  if (!*bytes) {
    ctx.warn("missing or damaged cell-picture part " + name + ": ");
    return std::optional<XmlElement>();
  }
  auto parsed = parse_xml(**bytes);
  if (!parsed || parsed->name != root) {
    ctx.warn("invalid cell-picture part " + name);
    return std::optional<XmlElement>();
  }
  return std::optional<XmlElement>(std::move(*parsed));
}

// The result points into `container`, which must outlive it. Children with other names are skipped
// and do not count, so an index in the list is the position among records of that name, which is
// how the metadata refers to them. The limit fails the read instead of cutting the list short:
// 100,000 records pass, one more is an error.
XlsxResult<Records> records(const XmlElement& container, std::string_view name) {
  Records out;
  for (const XmlElement& c : container.children) {
    if (c.name != name) continue;
    if (out.size() == kMaxRecords) return std::unexpected(XlsxError::too_large("too many cell-picture metadata records"));
    out.push_back(&c);
  }
  return out;
}

// Finds the one part that relationships of `type` lead to. Repeats that name the same part are
// accepted, which matters because the caller searches a list joined from several parts. An
// external target or two different parts give a warning and nothing; no match gives nothing
// without a warning.
std::optional<std::string> unique_target(WorkbookReadContext& ctx, const std::vector<Relationship>& rels,
                                         std::string_view type) {
  std::optional<std::string> found;
  for (const Relationship& rel : rels) {
    if (rel.type != type) continue;
    if (rel.external) {
      ctx.warn("external " + std::string(type) + " relationship is unsupported; cell pictures may be missing");
      return std::nullopt;
    }
    if (found && part_key(*found) != part_key(rel.target)) {
      ctx.warn("conflicting " + std::string(type) + " relationships; cell pictures may be missing");
      return std::nullopt;
    }
    if (!found) found = rel.target;
  }
  return found;
}

// Keys and values belong together by position: the key at index 2 describes the value at index 2.
// A key that occurs twice, or whose type is missing or different, gives nothing.
std::optional<std::string> rich_value_key(const Records& keys, const Records& values, std::string_view name,
                                          std::string_view type) {
  const std::size_t n = std::min(keys.size(), values.size());
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < n; ++i) {
    if (keys[i]->attr_raw("n") != std::optional<std::string_view>(name)) continue;
    if (at) return std::nullopt;
    at = i;
  }
  if (!at || keys[*at]->attr_raw("t") != std::optional<std::string_view>(type)) return std::nullopt;
  return values[*at]->text;
}

// A rich value that is no picture, kept as read when every key of its structure holds a plain
// value (the details of an error value): keys that name other rich values, arrays, property
// bags or relationships would need their own parts renumbered, so such values are not kept.
std::shared_ptr<const KeptRichValue> keep_rich_value(const XmlElement& rv, const Records& structures) {
  const auto s = rv.attr_u32("s");
  if (!s || *s >= structures.size()) return nullptr;
  const XmlElement& structure = *structures[*s];
  const auto type = structure.attr_raw("t");
  // Local images are left to Loader. Web images are refused here and by Loader as well, so their
  // cells keep the fallback.
  if (!type || *type == "_localImage" || type->starts_with("_webImage")) return nullptr;
  auto value = std::make_shared<KeptRichValue>();
  value->structure = "<s t=\"" + xml_escape_attr(*type) + "\">";
  std::size_t keys = 0;
  for (const XmlElement& k : structure.children) {
    if (k.name != "k") continue;
    const auto name = k.attr_raw("n");
    // A key without a type counts as "d", the format's default. The attribute is written back only
    // when it was present, so the structure does not gain one.
    const std::string_view key_type = k.attr_raw("t").value_or("d");
    static constexpr std::string_view kPlain[] = {"d", "i", "b", "e", "s"};
    if (!name || name->starts_with("_rvRel:") ||
        std::find(std::begin(kPlain), std::end(kPlain), key_type) == std::end(kPlain))
      return nullptr;
    value->structure += "<k n=\"" + xml_escape_attr(*name) + "\"";
    if (k.attr_raw("t")) value->structure += " t=\"" + xml_escape_attr(key_type) + "\"";
    value->structure += "/>";
    ++keys;
  }
  value->structure += "</s>";
  std::size_t values = 0;
  for (const XmlElement& v : rv.children) {
    if (v.name != "v") continue;
    value->values += "<v>" + xml_escape_text(v.text) + "</v>";
    ++values;
  }
  // Values have no names of their own, so with unequal counts they could not be matched to their
  // keys.
  if (values != keys) return nullptr;
  // An error's details name the error the cell's stand-in (#VALUE!) is for.
  if (*type == "_error") {
    // Finds the position of the errorType key among the "k" children, then reads the "v" child at
    // the same position. If errorType is the second key, `key` is 1 and the second value is
    // parsed.
    std::size_t key = 0;
    for (const XmlElement& k : structure.children) {
      if (k.name != "k") continue;
      if (k.attr_raw("n") == std::optional<std::string_view>("errorType")) {
        std::size_t at = 0;
        for (const XmlElement& v : rv.children) {
          if (v.name != "v") continue;
          if (at++ != key) continue;
          std::int64_t error_type = 0;
          const std::string_view text = v.text;
          const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), error_type);
          // The whole text must be a number. Otherwise the value is still kept, only without an
          // error set from it.
          if (ec == std::errc{} && end == text.data() + text.size()) value->error = rich_error_of_type(error_type);
          break;
        }
        break;
      }
      ++key;
    }
  }
  return value;
}

// Follows one rich value to its picture: its structure says which value holds the index of a "rel"
// record, that record names a relationship id, and the relationship leads to the image part. A
// null result means the cell keeps its fallback. The members are references, so the caller's lists
// and the parsed parts behind them must outlive the loader.
struct Loader {
  WorkbookReadContext& ctx;
  const Records& structures;
  const Records& rels;
  const std::vector<Relationship>& image_rels;
  // Keyed by image part and alternative text. Values that agree in both share one picture, while
  // the same image under another text is read, stored and counted again.
  std::map<std::pair<std::string, std::string>, std::shared_ptr<const model::CellPicture>> cache;

  std::shared_ptr<const model::CellPicture> load(const XmlElement& rv) {
    const auto s = rv.attr_u32("s");
    if (!s || *s >= structures.size()) return nullptr;
    const XmlElement& structure = *structures[*s];
    if (structure.attr_raw("t") != std::optional<std::string_view>("_localImage")) return nullptr;
    Records keys, values;
    for (const XmlElement& k : structure.children)
      if (k.name == "k") keys.push_back(&k);
    for (const XmlElement& v : rv.children)
      if (v.name == "v") values.push_back(&v);
    // As in keep_rich_value, unequal counts would pair keys with the wrong values.
    if (keys.size() != values.size()) return nullptr;
    const auto id_text = rich_value_key(keys, values, "_rvRel:LocalImageIdentifier", "i");
    if (!id_text) return nullptr;
    // read_plain_unsigned does not trim, so surrounding white space is removed first: " 2 "
    // selects the third "rel" record.
    std::string_view digits = core::trim_white_space(*id_text);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    const auto n = read_plain_unsigned<std::uint32_t>(digits);
    if (!n || *n >= rels.size()) return nullptr;
    const auto rid = rels[*n]->attr_raw("id");
    if (!rid) return nullptr;
    const Relationship* rel = nullptr;
    std::size_t same = 0;
    // Points `rel` at the first relationship with this id but counts them all, so that a repeated
    // id is refused below as ambiguous.
    for (const Relationship& r : image_rels)
      if (r.id == *rid && same++ == 0) rel = &r;
    if (rel == nullptr) return nullptr;
    if (same > 1 || rel->type != "image" || rel->external) {
      ctx.warn("a cell picture has an external or invalid image relationship; kept its scalar fallback");
      return nullptr;
    }
    // The alternative text is optional: a missing or unusable "Text" key leaves it empty and the
    // picture is still loaded.
    std::string alt = rich_value_key(keys, values, "Text", "s").value_or("");
    auto key = std::pair{part_key(rel->target), alt};
    // The lookup comes before the read, so a hit costs neither a second read nor any of the
    // picture budget. Failures are not cached: another value naming the same bad image tries
    // again.
    if (auto hit = cache.find(key); hit != cache.end()) return hit->second;
    auto bytes = read_part_bytes(ctx.package, rel->target, kMaxCellPictureRead);
    if (!bytes || !*bytes) {
      ctx.warn("missing, damaged or oversized cell picture " + rel->target + ": " +
               (bytes ? std::string() : bytes.error().display()) + "; kept its scalar fallback");
      return nullptr;
    }
    const auto type = cell_picture_image_type(**bytes);
    if (!type) {
      ctx.warn("a cell picture is not a supported PNG/JPEG or exceeds 8192 pixels per side / 16 million pixels; kept its scalar fallback");
      return nullptr;
    }
    // One budget with the floating pictures read later.
    if (ctx.picture_bytes + (*bytes)->size() > kMaxPictureBytesTotal) {
      ctx.warn("cell pictures exceed the 128 MiB workbook limit; remaining pictures kept their scalar fallbacks");
      return nullptr;
    }
    // The total grows only once a picture is accepted, so refused images use up none of the
    // budget.
    ctx.picture_bytes += (*bytes)->size();
    auto picture = std::make_shared<model::CellPicture>();
    picture->data.assign((*bytes)->begin(), (*bytes)->end());
    picture->mime = *type == "png" ? "image/png" : "image/jpeg";
    picture->alt = std::move(alt);
    cache.emplace(std::move(key), picture);
    return picture;
  }
};

}  // namespace

// Returns one entry in `pictures` and one in `kept` for each "bk" block of the value metadata, in
// the same order, with null where the chain breaks. A part missing from the chain gives an empty
// result, so the workbook still opens; only failures such as oversized parts, too many records or
// unreadable relationships are returned as errors.
XlsxResult<CellRichValues> read_cell_pictures(WorkbookReadContext& ctx, const std::vector<Relationship>& workbook_rels) {
  using List = CellRichValues;
  const auto meta_name = unique_target(ctx, workbook_rels, "sheetMetadata");
  if (!meta_name) return List{};
  auto meta = read_rich_part(ctx, *meta_name, "metadata");
  if (!meta) return std::unexpected(meta.error());
  if (!*meta) return List{};
  const XmlElement* types_el = (*meta)->child("metadataTypes");
  if (types_el == nullptr) return List{};
  auto types = records(*types_el, "metadataType");
  if (!types) return std::unexpected(types.error());
  std::uint32_t p = 0, found = 0;
  for (std::size_t i = 0; i < types->size(); ++i)
    if ((*types)[i]->attr_raw("name") == std::optional<std::string_view>("XLRICHVALUE")) {
      ++found;
      // The "t" of an "rc" record counts metadata types from 1, so the position is stored plus
      // one: if XLRICHVALUE is the second type, p is 2.
      p = static_cast<std::uint32_t>(i + 1);
    }
  if (found == 0) return List{};
  if (found > 1) {
    ctx.warn("duplicate XLRICHVALUE metadata types; cell pictures were not loaded");
    return List{};
  }
  std::optional<std::pair<std::string, std::string>> types_part;
  std::shared_ptr<const std::string> types_bytes;
  // The rich-value parts may be linked from the workbook, the metadata part or the data part, so
  // the relationships gathered so far are searched together.
  std::vector<Relationship> all = workbook_rels;
  auto add_rels = [&](const std::string& part) -> XlsxStatus {
    auto more = read_part_relationships(ctx.package, part);
    if (!more) return std::unexpected(more.error());
    all.insert(all.end(), more->begin(), more->end());
    return {};
  };
  // Each part's relationships have to be added before the lookup that may depend on them: the
  // metadata part's before the data part is sought, the data part's before the structure part is.
  if (auto added = add_rels(*meta_name); !added) return std::unexpected(added.error());
  const auto data_name = unique_target(ctx, all, "rdRichValue");
  if (!data_name) {
    ctx.warn("missing rich-value data relationship; cell pictures were not loaded");
    return List{};
  }
  if (auto added = add_rels(*data_name); !added) return std::unexpected(added.error());
  const auto structure_name = unique_target(ctx, all, "rdRichValueStructure");
  // Without pictures there is no relationship part for images: error details need none.
  const auto rel_name = unique_target(ctx, all, "richValueRel");
  if (!structure_name) {
    ctx.warn("missing rich-value structure or image relationships; cell pictures were not loaded");
    return List{};
  }
  auto data = read_rich_part(ctx, *data_name, "rvData");
  if (!data) return std::unexpected(data.error());
  auto structures_root = read_rich_part(ctx, *structure_name, "rvStructures");
  if (!structures_root) return std::unexpected(structures_root.error());
  // An empty element stands in when there is no part for image relationships. It yields no "rel"
  // records, so picture indexes are refused while error details can still be kept.
  XlsxResult<std::optional<XmlElement>> rels_root = std::optional<XmlElement>(XmlElement{});
  if (rel_name) rels_root = read_rich_part(ctx, *rel_name, "richValueRels");
  if (!rels_root) return std::unexpected(rels_root.error());
  if (!*data || !*structures_root || !*rels_root) return List{};
  std::vector<Relationship> image_rels;
  if (rel_name) {
    auto read = read_part_relationships(ctx.package, *rel_name);
    if (!read) return std::unexpected(read.error());
    image_rels = std::move(*read);
  }
  auto structures = records(**structures_root, "s");
  if (!structures) return std::unexpected(structures.error());
  auto rel_records = records(**rels_root, "rel");
  if (!rel_records) return std::unexpected(rel_records.error());
  auto values = records(**data, "rv");
  if (!values) return std::unexpected(values.error());

  // The types part holds only flags for the keys of every value: kept as read.
  if (const auto types_name = unique_target(ctx, all, "rdRichValueTypes")) {
    auto bytes = read_part_bytes(ctx.package, *types_name, kMaxRichPartBytes);
    // A failed read is ignored here without a warning. The name and the bytes are set together or
    // not at all.
    if (bytes && *bytes) {
      types_part = std::pair{*types_name, std::string("application/vnd.ms-excel.rdrichvaluetypes+xml")};
      types_bytes = std::make_shared<const std::string>(std::move(**bytes));
    }
  }

  Loader loader{ctx, *structures, *rel_records, image_rels, {}};
  std::vector<std::shared_ptr<const model::CellPicture>> by_value;
  std::vector<std::shared_ptr<const KeptRichValue>> kept_by_value;
  by_value.reserve(values->size());
  kept_by_value.reserve(values->size());
  // Both lists get one entry per rich value, null included, because the future metadata refers to
  // rich values by position. At most one of the two entries is set: the picture loader is tried
  // only when the value could not be kept as read.
  for (const XmlElement* rv : *values) {
    kept_by_value.push_back(keep_rich_value(*rv, *structures));
    by_value.push_back(kept_by_value.back() ? nullptr : loader.load(*rv));
    if (!by_value.back() && !kept_by_value.back())
      ctx.warn("some rich values are unsupported or malformed; their scalar fallbacks were retained (cell pictures may be missing)");
  }

  const XmlElement* future = nullptr;
  for (const XmlElement& c : (*meta)->children)
    if (c.name == "futureMetadata" && c.attr_raw("name") == std::optional<std::string_view>("XLRICHVALUE")) {
      future = &c;
      break;
    }
  if (future == nullptr) {
    ctx.warn("missing XLRICHVALUE future metadata; cell pictures were not loaded");
    return List{};
  }
  auto future_blocks = records(*future, "bk");
  if (!future_blocks) return std::unexpected(future_blocks.error());
  std::vector<std::optional<std::uint32_t>> indexes;
  // A block without a usable index still adds an empty entry; leaving it out would shift the
  // blocks after it.
  for (const XmlElement* bk : *future_blocks) {
    std::optional<std::uint32_t> index;
    if (const XmlElement* ext_list = bk->child("extLst"))
      for (const XmlElement& ext : ext_list->children) {
        // The first extension with this uri decides. If it has no "rvb" child, the block stays
        // without an index, and later extensions are not looked at.
        if (ext.name != "ext" || !core::eq_ignore_ascii_case(ext.attr_raw("uri").value_or(""), "{3E2802C4-A4D2-4D8B-9148-E3BE6C30E623}"))
          continue;
        if (const XmlElement* rvb = ext.child("rvb")) index = rvb->attr_u32("i");
        break;
      }
    indexes.push_back(index);
  }
  const XmlElement* value_meta = (*meta)->child("valueMetadata");
  if (value_meta == nullptr) return List{};
  auto blocks = records(*value_meta, "bk");
  if (!blocks) return std::unexpected(blocks.error());
  List out;
  out.pictures.reserve(blocks->size());
  out.kept.reserve(blocks->size());
  for (const XmlElement* bk : *blocks) {
    std::shared_ptr<const model::CellPicture> picture;
    std::shared_ptr<const KeptRichValue> kept;
    // Records of other metadata types are passed over, and the first one of type p decides even if
    // its index leads nowhere.
    for (const XmlElement& rc : bk->children) {
      if (rc.name != "rc" || rc.attr_u32("t") != std::optional<std::uint32_t>(p)) continue;
      const auto v = rc.attr_u32("v");
      // Two steps lead to the value, both counted from 0 and checked against their lists: v="2"
      // takes the third future block, and if that block holds i="0", the first rich value is used.
      if (v && *v < indexes.size() && indexes[*v] && *indexes[*v] < by_value.size()) {
        picture = by_value[*indexes[*v]];
        kept = kept_by_value[*indexes[*v]];
      }
      break;
    }
    // Added even when both are null, so that the position still matches the block's index.
    out.pictures.push_back(std::move(picture));
    out.kept.push_back(std::move(kept));
  }
  // Handed over only on this last path: the earlier returns give an empty result without the types
  // part, even when it was already read.
  out.types_part = std::move(types_part);
  out.types_bytes = std::move(types_bytes);
  return out;
}

}  // namespace tabulon::xlsx
