// Pictures on the screen: decoded once into textures kept in one cache per toolkit context,
// for cell pictures and the pictures floating over the cells alike. An entry is keyed by the
// picture's identity (the shared record of a cell picture, so a snapshot sharing the record
// hits it), costs its pixel bytes, and leaves only when room is needed and it was not used in
// this frame or the one before; a picture that cannot be decoded is remembered as failed.
//
//   PictureCache& cache = picture_cache();
//   cache.bind(platform);                                    // once a frame, before painting
//   cell_picture_texture(painter, cell_rect, picture);       // fitted, or the placeholder
#pragma once

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>

#include "paint/painter.hpp"
#include "tabulon/model/annotations.hpp"
#include "tabulon/ui/platform.hpp"

namespace tabulon::ui::cells {

/// Pictures with more encoded bytes than this are not decoded.
inline constexpr std::size_t kMaxPictureBytes = 16u << 20;
/// Entries the cache holds at most before it must evict one.
inline constexpr std::size_t kMaxPictureEntries = 4096;
/// Pixel bytes (four a pixel) the cache holds at most.
inline constexpr std::uint64_t kMaxPictureCacheBytes = std::uint64_t{64} << 20;
/// The grey of the placeholder glyph.
inline constexpr ImU32 kPlaceholderColor = paint::rgb(130, 130, 130);

/// A decoded picture's texture and pixel size.
struct PictureTexture {
  ImTextureID texture{};
  std::uint32_t width = 0, height = 0;
};

class PictureCache {
 public:
  PictureCache() = default;
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;
  ~PictureCache();

  /// Textures are made and released by this window from now on.
  void bind(Platform& platform);

  /// The texture of the picture known as `identity`, decoding `data` on a miss; none when it
  /// failed, or when there is no room this frame (tried again in the next). `owner`, when
  /// given, is the record `identity` is the address of: a dead record's entry is not reused.
  [[nodiscard]] std::optional<PictureTexture> texture(std::uint64_t identity, std::span<const std::uint8_t> data,
                                                      const std::shared_ptr<const void>& owner = nullptr);

  [[nodiscard]] std::size_t entries() const;
  [[nodiscard]] std::uint64_t total_bytes() const;
  /// Pictures decoded so far (hits and failures of the probe excluded).
  [[nodiscard]] std::uint64_t decodes() const;

 private:
  struct Entry {
    std::optional<PictureTexture> texture;  ///< none: failed
    std::uint64_t cost = 0;
    std::uint64_t last_used = 0;
    std::weak_ptr<const void> owner;
    bool owned = false;
  };
  void release(Entry& entry);
  [[nodiscard]] bool make_room(std::uint64_t cost, std::uint64_t frame);

  mutable std::mutex mutex_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t total_ = 0;
  std::uint64_t decodes_ = 0;
  Platform* platform_ = nullptr;
};

/// The identity of a shared picture record: its address.
[[nodiscard]] std::uint64_t record_identity(const void* record) noexcept;
/// The identity of a picture floating over the cells, whose bytes are copied with its sheet:
/// its id, length and a sample of its bytes, kept apart from every record address.
[[nodiscard]] std::uint64_t floating_identity(std::uint32_t id, std::span<const std::uint8_t> data) noexcept;

/// The cache of the current toolkit context, made empty on first use; it goes with the context.
[[nodiscard]] PictureCache& picture_cache();

/// The pixel size of a picture from its header (PNG, JPEG, GIF, BMP); none for others.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_header_size(
    std::span<const std::uint8_t> data) noexcept;

/// The cell's picture fitted into the rectangle with its aspect kept and centred, or the grey
/// placeholder glyph when it cannot be shown; nothing outside the painter's clip.
void cell_picture_texture(paint::Painter& painter, paint::RectF cell,
                          const std::shared_ptr<const model::CellPicture>& picture);

}  // namespace tabulon::ui::cells
