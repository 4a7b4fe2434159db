/*
 * Measures a text block, boxes it in world space for culling, and registers the component's
 * settings. bounds() moves the box of localBounds(), which measures the text with style(), which
 * in turn takes its height from lineHeight(). No result is stored here, so a changed field shows
 * in the next call without any invalidation.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/Transform.h"
#include "engine/reflect/ComponentRegistry.h"

namespace engine {

float TextMesh::lineHeight() const {
    const int size = fontSize > 0 ? fontSize : kDefaultFontSize;
    return characterSize * static_cast<float>(size) / 10.0f;
}

TextStyle TextMesh::style() const {
    // The values are passed by position, so their order must follow TextStyle.
    return TextStyle{lineHeight(), anchor, alignment, lineSpacing};
}

Bounds TextMesh::localBounds() const {
    const Rect block = MeasureText(Font::Default(), text_, style());
    // Text is flat, so the box has no depth in local space; it gains some in the world only when
    // the object is tilted.
    return Bounds::FromMinMax(Vec3(block.x, block.y, 0.0f), Vec3(block.xMax(), block.yMax(), 0.0f));
}

Bounds TextMesh::bounds() const {
    // The world box stays aligned to the axes: a block 2 wide and 1 tall, turned by 90° about z,
    // gives a box 1 wide and 2 tall.
    return TransformBounds(localBounds(), transform()->localToWorldMatrix());
}

void RegisterTextMesh(ComponentRegistry& registry) {
    using A = TextAnchor;
    // Each name is paired with its value explicitly, so reordering the enumerators does not change
    // what a name means.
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
        .Property("text", &TextMesh::text, &TextMesh::SetText, "the text shown; lines split at \n")
        .Field("characterSize", &TextMesh::characterSize,
               "scale of the text; a line is characterSize x fontSize / 10 units tall")
        .Range(0, 1000)
        .Field("fontSize", &TextMesh::fontSize, "font size; 0 means 13")
        .Range(0, 500)
        .Field("lineSpacing", &TextMesh::lineSpacing, "distance between baselines, in lines")
        .Range(-100, 100)
        .Field("color", &TextMesh::color, "colour of the text")
        .Field("anchor", &TextMesh::anchor, "point of the text block placed at the object")
        .Field("alignment", &TextMesh::alignment, "how shorter lines line up in the block");
}

}  // namespace engine
