// The workbook's style table: interned styles with stable indexes.
//
//   StyleTable table = StyleTable::with_defaults();   // id 0 is the default style
//   Style bold; bold.font.bold = true;
//   std::uint32_t id = table.intern(bold);             // 1, and 1 again next time
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "tabulon/model/cow_ptr.hpp"
#include "tabulon/model/style.hpp"

namespace tabulon::model {

/// Styles by id (id 0 is the workbook's default style) with a hash index for interning.
/// Ids are never reused or reordered. Copies share the styles until one of them interns
/// a new style, so cloning a workbook does not copy its styles.
class StyleTable {
 public:
  /// An empty table (as read from a record form before any style).
  StyleTable() = default;
  /// A table whose only style is `Style{}`.
  [[nodiscard]] static StyleTable with_defaults();
  /// A table whose only style (id 0) is the given one.
  [[nodiscard]] static StyleTable with_base_style(Style style);
  /// A table holding these styles as read from a file; the index is built on first intern.
  [[nodiscard]] static StyleTable from_styles(std::vector<Style> styles);

  /// The id of an equal style, or the new id of an appended copy.
  std::uint32_t intern(Style style);
  /// The style with this id; style 0 for an id past the end; the process default when empty.
  [[nodiscard]] const Style& get(std::uint32_t id) const noexcept;
  /// All styles, by id.
  [[nodiscard]] std::span<const Style> styles() const noexcept { return data_->styles; }
  [[nodiscard]] std::size_t size() const noexcept { return data_->styles.size(); }
  /// Rebuilds the index from the styles; with equal styles the later id wins.
  void rebuild_index();

  friend bool operator==(const StyleTable& a, const StyleTable& b) noexcept {
    return a.data_.get() == b.data_.get() || a.data_->styles == b.data_->styles;
  }

 private:
  struct Data {
    std::vector<Style> styles;
    /// Style hash -> ids of the styles with that hash.
    std::unordered_multimap<std::size_t, std::uint32_t> index;
  };
  std::optional<std::uint32_t> find(const Style& style, std::size_t hash) const noexcept;

  CowPtr<Data> data_;
};

}  // namespace tabulon::model
