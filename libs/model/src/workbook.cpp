#include "tabulon/model/workbook.hpp"

#include <algorithm>
#include <limits>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::model {

using core::ErrorCode;

namespace {

constexpr std::string_view kForbiddenChars = ":\\/?*[]";

core::Status name_error(std::string_view message) {
  return core::fail(ErrorCode::InvalidArgument, std::string(message));
}

core::Status no_such_sheet() { return core::fail(ErrorCode::NotFound, "no such sheet"); }

}  // namespace

void CalcSettings::set_max_iterations(std::uint32_t n) noexcept {
  max_iterations = std::clamp<std::uint32_t>(n, 1, kMaxIterationsLimit);
}

bool DefinedName::is_lambda() const noexcept {
  const std::string_view rest = core::trim_white_space_start(tabulon::formula::strip_leading_equals(formula));
  return core::starts_with_ignore_ascii_case(rest, "lambda(");
}

Workbook::Workbook() { sheets.emplace_back(Sheet("Sheet1")); }

// ---- sheets ------------------------------------------------------------------

const Sheet* Workbook::sheet(std::size_t index) const noexcept {
  return index < sheets.size() ? sheets[index].get() : nullptr;
}

std::optional<std::size_t> Workbook::sheet_index(std::string_view name) const noexcept {
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (core::eq_ignore_ascii_case(sheets[i]->name, name)) return i;
  }
  return std::nullopt;
}

std::string Workbook::unused_sheet_name() const {
  // At most sheet_count() names are taken, so this ends by n = sheet_count() + 1.
  for (std::size_t n = 1;; ++n) {
    std::string candidate = "Sheet" + std::to_string(n);
    if (!sheet_index(candidate)) return candidate;
  }
}

Sheet* Workbook::sheet_mut(std::size_t index) {
  return index < sheets.size() ? &sheet_make_mut(sheets[index]) : nullptr;
}

core::Status validate_sheet_name(const Workbook& workbook, std::string_view name,
                                 std::optional<std::size_t> except) {
  if (name.empty()) return name_error("A sheet name can't be blank.");
  if (core::utf8_length(name) > kMaxSheetNameLength) {
    return name_error("A sheet name can't be longer than 31 characters.");
  }
  if (name.find_first_of(kForbiddenChars) != std::string_view::npos) {
    return name_error("A sheet name can't contain any of these characters: : \\ / ? * [ ]");
  }
  if (name.front() == '\'' || name.back() == '\'') {
    return name_error("A sheet name can't begin or end with an apostrophe.");
  }
  if (core::eq_ignore_ascii_case(name, "History")) return name_error("\"History\" is a reserved name.");
  const auto taken = workbook.sheet_index(name);
  if (taken && taken != except) return name_error("That name is already taken. Try a different one.");
  return {};
}

core::Result<std::size_t> Workbook::insert_sheet(std::size_t position, std::string name) {
  TB_TRY_STATUS(validate_sheet_name(*this, name));
  position = std::min(position, sheets.size());
  sheets.insert(sheets.begin() + static_cast<std::ptrdiff_t>(position), CowPtr<Sheet>(Sheet(std::move(name))));
  for (DefinedName& defined : names) {
    if (defined.scope && *defined.scope >= position) ++*defined.scope;
  }
  if (active_sheet >= position && sheets.size() > 1) ++active_sheet;
  return position;
}

core::Status Workbook::rename_sheet(std::size_t index, std::string name) {
  if (index >= sheets.size()) return no_such_sheet();
  TB_TRY_STATUS(validate_sheet_name(*this, name, index));
  sheet_make_mut(sheets[index]).name = std::move(name);
  return {};
}

core::Status Workbook::move_sheet(std::size_t from, std::size_t to) {
  if (from >= sheets.size() || to >= sheets.size()) return no_such_sheet();
  if (from == to) return {};
  auto moved_index = [&](std::size_t i) {
    if (i == from) return to;
    if (from < to && i > from && i <= to) return i - 1;
    if (to < from && i >= to && i < from) return i + 1;
    return i;
  };
  CowPtr<Sheet> moving = std::move(sheets[from]);
  sheets.erase(sheets.begin() + static_cast<std::ptrdiff_t>(from));
  sheets.insert(sheets.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
  for (DefinedName& defined : names) {
    if (defined.scope && *defined.scope < sheets.size()) defined.scope = moved_index(*defined.scope);
  }
  active_sheet = moved_index(active_sheet);
  return {};
}

core::Status Workbook::remove_sheet(std::size_t index) {
  if (index >= sheets.size()) return no_such_sheet();
  const auto visible = std::count_if(sheets.begin(), sheets.end(), [](const CowPtr<Sheet>& s) {
    return s->visibility == Visibility::Visible;
  });
  if (visible < 2) {
    return core::fail(ErrorCode::InvalidArgument,
                      "A workbook must contain at least one visible worksheet.");
  }
  sheets.erase(sheets.begin() + static_cast<std::ptrdiff_t>(index));
  std::erase_if(names, [&](const DefinedName& defined) { return defined.scope == index; });
  for (DefinedName& defined : names) {
    if (defined.scope && *defined.scope > index) --*defined.scope;
  }
  // Deleting the active sheet activates the one that followed it.
  const std::size_t count = sheets.size();
  if (!(active_sheet < count && index >= active_sheet)) {
    active_sheet = active_sheet == 0 ? 0 : std::min(active_sheet - 1, count - 1);
  }
  return {};
}

std::uint32_t Workbook::next_object_id() const noexcept {
  std::uint32_t largest = 0;
  auto see = [&](std::uint32_t id) { largest = std::max(largest, id); };
  for (const CowPtr<Sheet>& sheet_ptr : sheets) {
    const Sheet& s = *sheet_ptr;
    for (const Chart& chart : s.charts) see(chart.id);
    for (const Image& image : s.images) see(image.id);
    for (const Shape& shape : s.shapes) see(shape.id);
    for (const Table& table : s.tables) see(table.id);
    for (const Slicer& slicer : s.slicers) see(slicer.id);
  }
  // Saturates rather than wrapping onto id 0.
  return largest == std::numeric_limits<std::uint32_t>::max() ? largest : largest + 1;
}

// ---- names and tables ----------------------------------------------------------

const DefinedName* Workbook::defined_name(std::string_view name, std::size_t sheet_idx) const noexcept {
  for (const DefinedName& defined : names) {
    if (defined.scope == sheet_idx && core::eq_ignore_ascii_case(defined.name, name)) return &defined;
  }
  for (const DefinedName& defined : names) {
    if (!defined.scope && core::eq_ignore_ascii_case(defined.name, name)) return &defined;
  }
  return nullptr;
}

std::optional<std::pair<std::size_t, std::size_t>> Workbook::find_table(std::string_view name) const noexcept {
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    const auto& tables = sheets[s]->tables;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (core::eq_ignore_ascii_case(tables[t].name, name)) return std::pair{s, t};
    }
  }
  return std::nullopt;
}

}  // namespace tabulon::model
