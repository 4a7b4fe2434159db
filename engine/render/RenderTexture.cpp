/*
 * Manages off-screen colour buffers in main memory, the pool that recycles temporary ones, and the
 * single active target shared by the process. A temporary stays in the pool while it is handed
 * out; `inUse_` alone tells whether GetTemporary may give it away. Release drops the pixels but
 * not the size, and the writing methods call EnsureCreated first so that a released buffer comes
 * back before it is indexed.
 */
#include "engine/render/RenderTexture.h"

#include "engine/core/Log.h"

#include <vector>

namespace engine {

namespace {

// References read empty once the data assets are destroyed, so neither outlives a runtime.
Ref<RenderTexture>& ActiveTarget() {
    static Ref<RenderTexture> active;
    return active;
}

std::vector<Ref<RenderTexture>>& Pool() {
    static std::vector<Ref<RenderTexture>> pool;
    return pool;
}

}  // namespace

RenderTexture* RenderTexture::Create(int width, int height, int depth, RenderTextureFormat format) {
    auto* texture = DataAssets::Create<RenderTexture>();
    texture->SetName("RenderTexture");
    texture->depth_ = depth;
    texture->format_ = format;
    texture->ResizeDevice(width, height);
    return texture;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth,
                                           RenderTextureFormat format) {
    auto& pool = Pool();
    // Entries whose texture was destroyed go first, because the loop below dereferences each one
    // unchecked.
    std::erase_if(pool, [](const Ref<RenderTexture>& entry) { return !entry; });
    for (const Ref<RenderTexture>& entry : pool) {
        RenderTexture* candidate = entry.get();
        // Size, depth and format must all match exactly: a free 256 × 256 texture does not serve a
        // request for 128 × 128. A reused texture is not cleared here, so it still holds whatever
        // its last user left.
        if (!candidate->inUse_ && candidate->width() == width && candidate->height() == height &&
            candidate->depth_ == depth && candidate->format_ == format) {
            candidate->inUse_ = true;
            return candidate;
        }
    }
    RenderTexture* created = Create(width, height, depth, format);
    created->SetName("TempBuffer");
    created->temporary_ = true;
    created->inUse_ = true;
    pool.emplace_back(created);
    return created;
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (!texture) {
        return;
    }
    // A second release of the same texture also ends here, since the first one reset `inUse_`.
    if (!texture->temporary_ || !texture->inUse_) {
        Log::Warning(Log::Compose("RenderTexture.ReleaseTemporary: '{0}' is not a temporary in use",
                                  texture->name()));
        return;
    }
    texture->inUse_ = false;
    // A pooled texture must not stay the target: its next user would receive draws meant for the
    // previous one.
    if (ActiveTarget() == texture) {
        ActiveTarget().Reset();
    }
}

RenderTexture* RenderTexture::active() {
    return ActiveTarget().get();
}

void RenderTexture::SetActive(RenderTexture* texture) {
    ActiveTarget() = Ref<RenderTexture>(texture);
}

void RenderTexture::Release() {
    device_.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    device_.shrink_to_fit();
    MarkChanged();
}

void RenderTexture::EnsureCreated() {
    if (!IsCreated()) {
        ResizeDevice(width_, height_);
    }
}

void RenderTexture::Clear(const Color& color) {
    EnsureCreated();
    const std::uint8_t bytes[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b),
                                   ToByte(color.a)};
    for (std::size_t i = 0; i < device_.size(); i += 4) {
        device_[i] = bytes[0];
        device_[i + 1] = bytes[1];
        device_[i + 2] = bytes[2];
        device_[i + 3] = bytes[3];
    }
    MarkChanged();
}

void RenderTexture::WritePixel(int x, int y, const Color& color) {
    // Tested before EnsureCreated, so a write outside the image does not bring a released buffer
    // back.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    EnsureCreated();
    // Four bytes per pixel, row by row: in a texture 4 wide, pixel (1, 2) starts at (2 × 4 + 1) ×
    // 4 = 36. The casts come before the multiplication so that it is not done in int.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)) *
                           4;
    device_[at] = ToByte(color.r);
    device_[at + 1] = ToByte(color.g);
    device_[at + 2] = ToByte(color.b);
    device_[at + 3] = ToByte(color.a);
    MarkChanged();
}

std::span<std::uint8_t> RenderTexture::WritableColorBuffer() {
    EnsureCreated();
    // Marked before the caller has written anything, so the writes should follow at once. The span
    // points into `device_` and dangles once that is released or resized.
    MarkChanged();
    return device_;
}

}  // namespace engine
