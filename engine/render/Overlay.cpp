#include "engine/render/Overlay.h"

namespace engine {

Overlay::Overlay(Runtime& runtime)
    : runtime_(runtime),
      systemId_(runtime.AddSystem(FramePhase::FrameStart, [this](float) { Clear(); })) {}

Overlay::~Overlay() {
    runtime_.RemoveSystem(systemId_);
}

Overlay* Overlay::Find() {
    Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &runtime->Module<Overlay>() : nullptr;
}

void Overlay::DrawRect(const Rect& rect, const Color& color) {
    if (Overlay* overlay = Find()) {
        Item& item = overlay->items_.emplace_back();
        item.kind = Item::Kind::Rect;
        item.rect = rect;
        item.color = color;
    }
}

void Overlay::DrawText(Vec2 position, float lineHeight, std::string_view text, const Color& color,
                       TextAnchor anchor) {
    if (Overlay* overlay = Find()) {
        Item& item = overlay->items_.emplace_back();
        item.kind = Item::Kind::Text;
        item.rect = Rect{position.x, position.y, 0.0f, 0.0f};
        item.color = color;
        item.textHeight = lineHeight;
        item.anchor = anchor;
        item.text = std::string(text);
    }
}

}  // namespace engine
