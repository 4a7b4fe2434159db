#pragma once

#include "engine/math/Math.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The `settings` section of a stage file. Loading a stage applies gravity, the fixed step, the
// layer names, the pairs of layers that never collide and the headless screen size to the
// runtime; the device profile is left to the layer that reads it.
struct StageSettings {
    static constexpr int kLayerCount = 32;
    static constexpr float kMinFixedStep = 0.001f;
    static constexpr float kMaxFixedStep = 0.1f;
    static constexpr int kMaxScreenSide = 16384;

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedStep = 0.02f;
    // Layer names by number; unnamed layers are empty.
    std::array<std::string, kLayerCount> layerNames{"Default"};
    // Pairs of layer numbers whose colliders never meet (solids nor triggers); every other pair
    // does, whatever an earlier stage of the session said.
    std::vector<std::pair<int, int>> ignoredLayerPairs;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string deviceProfile = "default";
    // The file has a settings section. Only then are they applied, so that loading a file of
    // shared templates leaves the running stage's world as it is.
    bool given = false;

    // The number of the layer with this name, or -1.
    int LayerByName(std::string_view name) const {
        for (int i = 0; i < kLayerCount; ++i) {
            if (!name.empty() && layerNames[static_cast<std::size_t>(i)] == name) {
                return i;
            }
        }
        return -1;
    }
};

}  // namespace engine
