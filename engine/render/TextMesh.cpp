#include "engine/render/TextMesh.h"

#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"

#include <algorithm>

namespace engine {

float TextMesh::lineHeight() const {
    const int size = fontSize > 0 ? fontSize : kDefaultFontSize;
    return characterSize * static_cast<float>(size) / 10.0f;
}

Bounds TextMesh::localBounds() const {
    std::size_t lines = 1;
    std::size_t longest = 0;
    std::size_t current = 0;
    for (char c : text_) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    const float line = lineHeight();
    const float width = static_cast<float>(longest) * 0.5f * line;
    const float height = line + static_cast<float>(lines - 1) * line * lineSpacing;
    const int column = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    const float left = -width * 0.5f * static_cast<float>(column);
    const float top = height * 0.5f * static_cast<float>(row);
    return Bounds::FromMinMax(Vec3(left, top - height, 0.0f), Vec3(left + width, top, 0.0f));
}

Bounds TextMesh::bounds() const {
    return TransformBounds(localBounds(), transform()->localToWorldMatrix());
}

void RegisterTextMesh(ComponentRegistry& registry) {
    using A = TextAnchor;
    registry.AddEnum<A>("TextAnchor", {{"UpperLeft", A::UpperLeft},
                                       {"UpperCenter", A::UpperCenter},
                                       {"UpperRight", A::UpperRight},
                                       {"MiddleLeft", A::MiddleLeft},
                                       {"MiddleCenter", A::MiddleCenter},
                                       {"MiddleRight", A::MiddleRight},
                                       {"LowerLeft", A::LowerLeft},
                                       {"LowerCenter", A::LowerCenter},
                                       {"LowerRight", A::LowerRight}});
    registry.AddEnum<TextAlignment>("TextAlignment", {{"Left", TextAlignment::Left},
                                                      {"Center", TextAlignment::Center},
                                                      {"Right", TextAlignment::Right}});
    registry.Add<TextMesh, Renderer>("TextMesh")
        .Property("text", &TextMesh::text, &TextMesh::SetText)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("lineSpacing", &TextMesh::lineSpacing)
        .Field("color", &TextMesh::color)
        .Field("anchor", &TextMesh::anchor)
        .Field("alignment", &TextMesh::alignment);
}

}  // namespace engine
