#include "tabulon/model/style_table.hpp"

namespace tabulon::model {

StyleTable StyleTable::with_defaults() { return with_base_style(Style{}); }

StyleTable StyleTable::with_base_style(Style style) {
  StyleTable table;
  table.intern(std::move(style));
  return table;
}

StyleTable StyleTable::from_styles(std::vector<Style> styles) {
  StyleTable table;
  table.data_.make_mut().styles = std::move(styles);
  return table;
}

std::optional<std::uint32_t> StyleTable::find(const Style& style, std::size_t hash) const noexcept {
  // With equal styles stored, the largest id answers, as if the index were built in order.
  std::optional<std::uint32_t> found;
  const auto [first, last] = data_->index.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (data_->styles[it->second] == style && (!found || it->second > *found)) found = it->second;
  }
  return found;
}

std::uint32_t StyleTable::intern(Style style) {
  const std::size_t hash = StyleHash{}(style);
  // A table read from its record form has styles but no index yet.
  if (data_->index.empty() && !data_->styles.empty()) rebuild_index();
  if (auto id = find(style, hash)) return *id;
  Data& data = data_.make_mut();
  const auto id = static_cast<std::uint32_t>(data.styles.size());
  data.styles.push_back(std::move(style));
  data.index.emplace(hash, id);
  return id;
}

const Style& StyleTable::get(std::uint32_t id) const noexcept {
  const auto& styles = data_->styles;
  if (id < styles.size()) return styles[id];
  if (!styles.empty()) return styles.front();
  return Style::default_instance();
}

void StyleTable::rebuild_index() {
  Data& data = data_.make_mut();
  data.index.clear();
  for (std::uint32_t id = 0; id < data.styles.size(); ++id) {
    data.index.emplace(StyleHash{}(data.styles[id]), id);
  }
}

}  // namespace tabulon::model
