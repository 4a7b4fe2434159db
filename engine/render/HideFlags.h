#pragma once

#include "engine/core/FlagEnum.h"

namespace engine {

// Designer-tool flags of materials and renderers: whether the stage designer shows, saves or lets
// one edit the object. The engine itself only stores them; tools and game code read them.
enum class HideFlags : unsigned {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

template <>
struct IsFlagEnum<HideFlags> : std::true_type {};

}  // namespace engine
