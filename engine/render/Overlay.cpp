/*
 * Collects the rectangles and labels of a frame into one list stamped with the frame number. The
 * static draw calls find the current runtime's overlay and fill its next slot; the first call in a
 * new frame resets the count, and reading the list under another frame number gives an empty one.
 */
#include "engine/render/Overlay.h"

#include "engine/core/Time.h"

namespace engine {

Overlay* Overlay::Find() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &runtime->Module<Overlay>() : nullptr;
}

std::span<const Overlay::Item> Overlay::items() const {
    if (frame_ != Time::frameCount()) {
        return {};
    }
    return {items_.data(), count_};
}

void Overlay::Truncate(std::size_t count) {
    if (frame_ == Time::frameCount() && count < count_) {
        count_ = count;
    }
}

// The returned reference holds only until the next call, which may grow the vector and move its
// items.
Overlay::Item& Overlay::Add() {
    // Items of an earlier frame are stale: the list restarts without needing a frame hook.
    if (frame_ != Time::frameCount()) {
        frame_ = Time::frameCount();
        count_ = 0;
    }
    if (count_ == items_.size()) {
        items_.emplace_back();
    }
    return items_[count_++];
}

void Overlay::DrawRect(const Rect& rect, const Color& color) {
    if (Overlay* overlay = Find()) {
        Item& item = overlay->Add();
        item.kind = Item::Kind::Rect;
        item.rect = rect;
        item.color = color;
        // The slot may have held a label before, so the fields a rectangle does not use are reset
        // too.
        item.textHeight = 0.0f;
        item.anchor = TextAnchor::UpperLeft;
        item.text.clear();
    }
}

void Overlay::DrawText(Vec2 position, float lineHeight, std::string_view text, const Color& color,
                       TextAnchor anchor) {
    if (Overlay* overlay = Find()) {
        Item& item = overlay->Add();
        item.kind = Item::Kind::Text;
        item.rect = Rect{position.x, position.y, 0.0f, 0.0f};
        item.color = color;
        item.textHeight = lineHeight;
        item.anchor = anchor;
        item.text.assign(text);
    }
}

}  // namespace engine
