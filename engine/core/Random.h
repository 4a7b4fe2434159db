#pragma once

#include <cstdint>

namespace engine {

// Deterministic pseudo-random numbers per seed (xoshiro128**), the same on every platform.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 0x5EED1234u) { Seed(seed); }
    void Seed(std::uint32_t seed);
    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [min, max], both ends included.
    float Range(float min, float max);
    // Uniform in [min, max); `min` when the range is empty.
    int Range(int min, int max);

private:
    std::uint32_t s_[4];
};

// The engine's shared generator.
class Random {
public:
    static void InitState(std::uint32_t seed) { generator_.Seed(seed); }
    static float value() { return generator_.Value(); }
    static float Range(float min, float max) { return generator_.Range(min, max); }
    static int Range(int min, int max) { return generator_.Range(min, max); }

private:
    static RandomGenerator generator_;
};

}  // namespace engine
