#pragma once

// Internal to engine/physics: the character controllers' static surroundings, kept by tiles of
// space. A crowd walks over the same ground, so each tile's obstacles are gathered once and read
// by every controller moving inside it, instead of each controller keeping a copy of its own.

#include "engine/math/Math.h"
#include "engine/physics/detail/ControllerSolver.h"

#include <cstdint>
#include <vector>

namespace engine::physics_detail {

// Tiles of 2 x 4 x 2 units, each caching the statics of its box grown by a margin that holds a
// walking capsule's move, and tiles four times as large for larger capsules and faster moves.
// Small tiles keep the obstacles a move looks through few. A tile nobody used in the current or
// the last frame is taken over by the next place that needs one, and tiles are made a few at a
// time ahead of need, so a crowd walking down a long road keeps a few hundred tiles and, once
// their buffers have grown, allocates nothing. (Moves made with no frame passing keep every
// tile they visit until one does.)
class StaticTiles {
public:
    // The cache for a move within [lo, hi]: the smallest tile that holds the box, or for a box
    // too large for any tile, a cache of its own around the box. A cache new to its box has
    // epoch 0 and no obstacles, and is to be gathered for the whole of [cache.lo, cache.hi].
    // Valid until the next call.
    StaticCache& Find(const Vec3& lo, const Vec3& hi, int frame);
    // Told after a cache was gathered: every tile gets room for as many obstacles as the
    // fullest cache so far (up to a few hundred), so that a crowd walking onto fuller ground
    // allocates nothing.
    void Gathered(const StaticCache& cache);
    // Tiles held, of both sizes: their number stays near what the moves of two frames touch.
    std::size_t tileCount() const { return small_.tiles.size() + large_.tiles.size(); }

private:
    struct Tile {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t z = 0;
        int lastFrame = 0;
        int next = -1;
        // Whether a place's chain holds it; spare tiles hold no place.
        bool linked = false;
        StaticCache cache;
    };

    // Tiles of one size, found by a hash of their place.
    struct Level {
        Vec3 size;
        Vec3 margin;
        std::vector<Tile> tiles;
        std::vector<int> heads;
        // Tiles made ahead and not yet given a place.
        std::vector<int> spare;
        std::size_t hand = 0;
        // A frame in which every tile was found in use: none frees up before the next frame.
        int fullFrame = -1;

        // The tile's cache holding [lo, hi], or none when the box does not fit a tile.
        StaticCache* Find(const Vec3& lo, const Vec3& hi, int frame, const StaticTiles& owner);
        std::size_t BucketOf(std::int32_t x, std::int32_t y, std::int32_t z) const;
        int Lookup(std::int32_t x, std::int32_t y, std::int32_t z) const;
        // A tile to hold another place: a spare, one unused since before the last frame, else a
        // new one.
        int Claim(int frame, const StaticTiles& owner);
        void Unlink(int index);
        void Link(int index);
    };

    void Reserve(Obstacles& obstacles) const;

    Level small_{{2.0f, 4.0f, 2.0f}, {1.0f, 2.5f, 1.0f}, {}, {}, {}, 0, -1};
    Level large_{{8.0f, 8.0f, 8.0f}, {4.0f, 4.0f, 4.0f}, {}, {}, {}, 0, -1};
    StaticCache loose_;
    // The most obstacles of each kind any cache held, up to the most a tile reserves.
    std::size_t mostTriangles_ = 0;
    std::size_t mostBoxes_ = 0;
    std::size_t mostCapsules_ = 0;
    std::size_t mostOwners_ = 0;
};

}  // namespace engine::physics_detail
