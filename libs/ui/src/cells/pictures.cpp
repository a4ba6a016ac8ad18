#include "cells/pictures.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <limits>

#include "icons/icons.hpp"
#include "tabulon/core/picture.hpp"

namespace tabulon::ui::cells {
namespace {

constexpr std::uint32_t kMaxSide = 8192;
constexpr std::uint64_t kMaxPixels = 16'000'000;
constexpr float kPlaceholderInset = 2.0f;

std::uint32_t le16(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | static_cast<std::uint32_t>(d[at + 1]) << 8;
}
std::int64_t le32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::int32_t>(le16(d, at) | le16(d, at + 2) << 16);
}

// One cache for each toolkit context, dropped when the context shuts down.
struct ContextCaches {
  std::mutex mutex;
  std::unordered_map<ImGuiContext*, std::unique_ptr<PictureCache>> caches;
};
ContextCaches& context_caches() {
  static ContextCaches caches;
  return caches;
}

}  // namespace

// The textures go with the window's own graphics context, which may already be gone.
PictureCache::~PictureCache() = default;

void PictureCache::bind(Platform& platform) {
  const std::lock_guard lock(mutex_);
  platform_ = &platform;
}

void PictureCache::release(Entry& entry) {
  if (entry.texture && platform_ != nullptr) platform_->destroy_texture(entry.texture->texture);
  entry.texture.reset();
}

std::size_t PictureCache::entries() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

std::uint64_t PictureCache::total_bytes() const {
  const std::lock_guard lock(mutex_);
  return total_;
}

std::uint64_t PictureCache::decodes() const {
  const std::lock_guard lock(mutex_);
  return decodes_;
}

// Evicts the least recently used entries not used in this frame or the one before until the
// new cost fits; false when that is not possible.
bool PictureCache::make_room(std::uint64_t cost, std::uint64_t frame) {
  while (entries_.size() >= kMaxPictureEntries || total_ + cost > kMaxPictureCacheBytes) {
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.last_used + 1 < frame && (victim == entries_.end() || it->second.last_used < victim->second.last_used))
        victim = it;
    if (victim == entries_.end()) return false;
    total_ -= victim->second.cost;
    release(victim->second);
    entries_.erase(victim);
  }
  return true;
}

std::optional<PictureTexture> PictureCache::texture(std::uint64_t identity, std::span<const std::uint8_t> data,
                                                    const std::shared_ptr<const void>& owner) {
  const std::lock_guard lock(mutex_);
  const auto frame = static_cast<std::uint64_t>(std::max(ImGui::GetFrameCount(), 0));
  if (auto it = entries_.find(identity); it != entries_.end()) {
    // A record that died and was replaced at the same address is another picture.
    if (!it->second.owned || !it->second.owner.expired()) {
      it->second.last_used = frame;
      return it->second.texture;
    }
    total_ -= it->second.cost;
    release(it->second);
    entries_.erase(it);
  }
  Entry entry{.last_used = frame, .owned = owner != nullptr};
  if (owner) entry.owner = owner;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  if (data.size() <= kMaxPictureBytes) size = picture_header_size(data);
  const bool fits = size && size->first >= 1 && size->second >= 1 && size->first <= kMaxSide &&
                    size->second <= kMaxSide && std::uint64_t{size->first} * size->second <= kMaxPixels;
  if (fits) entry.cost = std::uint64_t{size->first} * size->second * 4;
  if (!make_room(entry.cost, frame)) return std::nullopt;
  if (fits) {
    const core::PictureLimits limits{kMaxSide, kMaxPixels, kMaxPictureCacheBytes};
    const std::optional<core::DecodedPicture> decoded = core::decode_picture(data, limits);
    ++decodes_;
    ImTextureID id{};
    if (decoded && platform_ != nullptr) id = platform_->create_texture(decoded->rgba.data(), decoded->width, decoded->height);
    if (id != ImTextureID{}) {
      entry.texture = PictureTexture{id, decoded->width, decoded->height};
      entry.cost = std::uint64_t{decoded->width} * decoded->height * 4;
    } else {
      entry.cost = 0;
    }
  }
  total_ += entry.cost;
  std::optional<PictureTexture> result = entry.texture;
  entries_.emplace(identity, std::move(entry));
  return result;
}

std::uint64_t record_identity(const void* record) noexcept {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(record));
}

std::uint64_t floating_identity(std::uint32_t id, std::span<const std::uint8_t> data) noexcept {
  // FNV-1a over the id, the length and at most 256 bytes from each end; the top bit set never
  // belongs to a user-space address.
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](std::uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
  };
  mix(id);
  mix(data.size());
  const std::size_t head = std::min<std::size_t>(data.size(), 256);
  for (std::size_t i = 0; i < head; ++i) h = (h ^ data[i]) * 1099511628211ull;
  for (std::size_t i = std::max(head, data.size() - std::min<std::size_t>(data.size(), 256)); i < data.size(); ++i)
    h = (h ^ data[i]) * 1099511628211ull;
  return h | (std::uint64_t{1} << 63);
}

PictureCache& picture_cache() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  ContextCaches& all = context_caches();
  const std::lock_guard lock(all.mutex);
  auto [it, added] = all.caches.try_emplace(context);
  if (added) {
    it->second = std::make_unique<PictureCache>();
    if (context != nullptr) {
      ImGuiContextHook hook;
      hook.Type = ImGuiContextHookType_Shutdown;
      hook.Callback = [](ImGuiContext* ctx, ImGuiContextHook*) {
        ContextCaches& caches = context_caches();
        const std::lock_guard held(caches.mutex);
        caches.caches.erase(ctx);
      };
      ImGui::AddContextHook(context, &hook);
    }
  }
  return *it->second;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_header_size(std::span<const std::uint8_t> data) noexcept {
  switch (core::picture_format(data)) {
    case core::PictureFormat::Png:
    case core::PictureFormat::Jpeg: {
      try {
        if (const auto size = core::picture_pixel_size(data)) return std::pair{size->width, size->height};
      } catch (...) {
      }
      return std::nullopt;
    }
    case core::PictureFormat::Gif:
      if (data.size() < 10) return std::nullopt;
      return std::pair{le16(data, 6), le16(data, 8)};
    case core::PictureFormat::Bmp: {
      if (data.size() < 26) return std::nullopt;
      const std::int64_t w = le32(data, 18), h = le32(data, 22);  // a negative height runs top-down
      if (w <= 0 || h == 0 || w > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      return std::pair{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h < 0 ? -h : h)};
    }
    default:
      return std::nullopt;
  }
}

void cell_picture_texture(paint::Painter& painter, paint::RectF cell,
                          const std::shared_ptr<const model::CellPicture>& picture) {
  if (!(cell.width() > 0.0f) || !(cell.height() > 0.0f) || !picture) return;
  const paint::RectF& clip = painter.clip();
  if (cell.right < clip.left || cell.left > clip.right || cell.bottom < clip.top || cell.top > clip.bottom) return;
  const std::optional<PictureTexture> texture =
      picture_cache().texture(record_identity(picture.get()), picture->data, picture);
  if (!texture) {
    const float k = kPlaceholderInset;
    painter.icon(paint::RectF{cell.left + k, cell.top + k, cell.right - k, cell.bottom - k},
                 static_cast<std::uint8_t>(IconKind::Picture), kPlaceholderColor);
    return;
  }
  if (texture->width == 0 || texture->height == 0) return;
  const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
  const float scale = std::min(cell.width() / w, cell.height() / h);
  const float left = cell.left + (cell.width() - w * scale) / 2, top = cell.top + (cell.height() - h * scale) / 2;
  painter.image(paint::RectF{left, top, left + w * scale, top + h * scale}, texture->texture, paint::rgb(255, 255, 255));
}

}  // namespace tabulon::ui::cells
