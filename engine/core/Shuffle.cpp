/*
 * Holds the generator as a function-local static and seeds it with the clock count's low 32 bits.
 */
#include "engine/core/Shuffle.h"

#include <chrono>

namespace engine::Utils {

RandomGenerator& ShuffleRandom() {
    static RandomGenerator generator(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return generator;
}

}  // namespace engine::Utils
