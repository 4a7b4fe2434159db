/*
 * Expands one seed into four state words, then steps them to produce numbers. Value and both Range
 * overloads draw from NextUInt, so the order of calls affects the results. An int Range may draw
 * more than once, or not at all when the range is empty.
 */
#include "engine/core/Random.h"

namespace engine {

RandomGenerator Random::generator_;

namespace {
// Each step is invertible, so four successive states give four different words. Seed therefore
// cannot leave s_ all zero, a state NextUInt would never get out of.
std::uint32_t SplitMix(std::uint32_t& state) {
    std::uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
// k must be 1 to 31, since a shift by 32 is undefined.
std::uint32_t RotateLeft(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void RandomGenerator::Seed(std::uint32_t seed) {
    std::uint32_t state = seed;
    for (auto& word : s_) {
        word = SplitMix(state);
    }
}

std::uint32_t RandomGenerator::NextUInt() {
    const std::uint32_t result = RotateLeft(s_[1] * 5u, 7) * 9u;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = RotateLeft(s_[3], 11);
    return result;
}

float RandomGenerator::Value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    return min + (max - min) * Value();
}

int RandomGenerator::Range(int min, int max) {
    if (max <= min) {
        return min;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-and-reject: unbiased without division in the common case.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // For span 6 the threshold is 4, which leaves 2^32 - 4 accepted draws, a multiple of 6.
        const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    // With span 6, a draw of 0xC0000000 gives 4.5 * 2^32, so 4 is added to min.
    return min + static_cast<int>(product >> 32);
}

}  // namespace engine
