#pragma once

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

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr HideFlags operator~(HideFlags a) {
    return static_cast<HideFlags>(~static_cast<unsigned>(a));
}
constexpr HideFlags& operator|=(HideFlags& a, HideFlags b) {
    return a = a | b;
}
constexpr HideFlags& operator&=(HideFlags& a, HideFlags b) {
    return a = a & b;
}
// True when every bit of `flag` is set.
constexpr bool HasFlag(HideFlags flags, HideFlags flag) {
    return (flags & flag) == flag;
}

}  // namespace engine
