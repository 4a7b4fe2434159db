/*
 * Answers a move's bounding box with a cache of static obstacles from a grid of small tiles, else
 * of large ones, else the single loose cache. Each grid is a hash table over an array of tiles,
 * chained by index through heads and next. After a cache is filled, Gathered records its sizes so
 * that tiles reserve room ahead. Idle tiles are recycled by comparing frame numbers, so callers
 * must pass frames that don't run backwards.
 */
#include "engine/physics/detail/StaticTiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::physics_detail {
namespace {

constexpr std::size_t kMinBuckets = 64;
constexpr std::size_t kFewestAdded = 4;
// Room a tile takes at most ahead of need, per kind of obstacle: a dense mesh in one place
// should not swell every tile.
constexpr std::size_t kMostReserved = 256;

// Rounds down rather than toward zero, so with size 2 a coordinate of -0.5 falls in tile -1 and
// 0.5 in tile 0.
std::int32_t TileOf(float coordinate, float size) {
    // Far-off or invalid positions share the outermost tiles rather than overflow.
    return static_cast<std::int32_t>(std::clamp(std::floor(coordinate / size), -1e8f, 1e8f));
}

}  // namespace

StaticCache& StaticTiles::Find(const Vec3& lo, const Vec3& hi, int frame) {
    if (StaticCache* cache = small_.Find(lo, hi, frame, *this)) {
        return *cache;
    }
    if (StaticCache* cache = large_.Find(lo, hi, frame, *this)) {
        return *cache;
    }
    // A box inside the last loose one reuses its obstacles. Otherwise they belong to another place
    // and are dropped, and the new bounds get a margin so that nearby moves may fit too.
    if (!loose_.Covers(lo, hi)) {
        loose_.obstacles.Clear();
        loose_.lo = lo - large_.margin;
        loose_.hi = hi + large_.margin;
        loose_.epoch = 0;
    }
    return loose_;
}

void StaticTiles::Gathered(const StaticCache& cache) {
    const Obstacles& obstacles = cache.obstacles;
    bool rose = false;
    // Sizes count only up to the cap, so 1000 triangles raise the mark to 256 and no later cache
    // can raise it again.
    auto note = [&rose](std::size_t& most, std::size_t size) {
        const std::size_t capped = std::min(size, kMostReserved);
        rose = rose || capped > most;
        most = std::max(most, capped);
    };
    note(mostTriangles_, obstacles.triangles.size());
    note(mostBoxes_, obstacles.boxes.size());
    note(mostCapsules_, obstacles.capsules.size());
    note(mostOwners_, obstacles.owners.size());
    // Every tile grows now rather than when it takes a place in a later, steady frame.
    if (rose) {
        for (Level* level : {&small_, &large_}) {
            for (Tile& tile : level->tiles) {
                Reserve(tile.cache.obstacles);
            }
        }
    }
}

// Reserving never shrinks a buffer, so this costs next to nothing on a tile that already has the
// room.
void StaticTiles::Reserve(Obstacles& obstacles) const {
    obstacles.triangles.reserve(mostTriangles_);
    obstacles.boxes.reserve(mostBoxes_);
    obstacles.capsules.reserve(mostCapsules_);
    obstacles.owners.reserve(mostOwners_);
}

StaticCache* StaticTiles::Level::Find(const Vec3& lo, const Vec3& hi, int frame,
                                      const StaticTiles& owner) {
    const Vec3 middle = 0.5f * (lo + hi);
    const std::int32_t x = TileOf(middle.x, size.x);
    const std::int32_t y = TileOf(middle.y, size.y);
    const std::int32_t z = TileOf(middle.z, size.z);
    const Vec3 corner =
        Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * size;
    const Vec3 boxLo = corner - margin;
    const Vec3 boxHi = corner + size + margin;
    // The tile is chosen by the box's middle, then must hold all of it. On the small level, x from
    // 1.5 to 2.7 picks tile 1, which covers 1 to 5 with its margin; x from 0.5 to 3.7 picks the
    // same tile but sticks out, so the next level is tried.
    if (glm::any(glm::lessThan(lo, boxLo)) || glm::any(glm::greaterThan(hi, boxHi))) {
        return nullptr;
    }
    int index = Lookup(x, y, z);
    if (index < 0) {
        // Claim may grow the array and move the tiles, so the reference is taken only afterwards.
        index = Claim(frame, owner);
        Tile& tile = tiles[static_cast<std::size_t>(index)];
        tile.x = x;
        tile.y = y;
        tile.z = z;
        tile.cache.obstacles.Clear();
        owner.Reserve(tile.cache.obstacles);
        tile.cache.lo = boxLo;
        tile.cache.hi = boxHi;
        tile.cache.epoch = 0;
        // Link hashes the tile's coordinates, so they must be set by now.
        Link(index);
    }
    Tile& tile = tiles[static_cast<std::size_t>(index)];
    tile.lastFrame = frame;
    return &tile.cache;
}

std::size_t StaticTiles::Level::BucketOf(std::int32_t x, std::int32_t y, std::int32_t z) const {
    // Going through unsigned 32 bits keeps a negative coordinate from spilling ones over the
    // higher bits. Different places can still share a key, which is harmless because Lookup
    // compares all three coordinates.
    const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) ^
                     (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 16) ^
                     static_cast<std::uint32_t>(z);
    // The mask works as a remainder only because the number of buckets is a power of two; heads
    // must not be empty.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (heads.size() - 1);
}

int StaticTiles::Level::Lookup(std::int32_t x, std::int32_t y, std::int32_t z) const {
    if (heads.empty()) {
        return -1;
    }
    for (int at = heads[BucketOf(x, y, z)]; at >= 0;) {
        const Tile& tile = tiles[static_cast<std::size_t>(at)];
        if (tile.x == x && tile.y == y && tile.z == z) {
            return at;
        }
        at = tile.next;
    }
    return -1;
}

int StaticTiles::Level::Claim(int frame, const StaticTiles& owner) {
    if (!spare.empty()) {
        const int index = spare.back();
        spare.pop_back();
        return index;
    }
    // Tiles in use now stay in use for the rest of the frame.
    for (std::size_t looked = 0; fullFrame != frame && looked < tiles.size(); ++looked) {
        // The hand stays where the last search ended, so tiles are looked at in turn, at most one
        // full round per call.
        hand = (hand + 1) % tiles.size();
        // In frame 10 a tile last used in frame 8 may be taken, one used in frame 9 may not.
        if (tiles[hand].lastFrame < frame - 1) {
            const int index = static_cast<int>(hand);
            // With no spares left every tile is in a chain, and it must leave it while it still
            // has its old coordinates.
            Unlink(index);
            return index;
        }
    }
    fullFrame = frame;
    // Grown by half at a time, so that the few new places of a later steady frame find tiles
    // ready.
    const std::size_t first = tiles.size();
    // The count runs 4, 8, 12, 18, 27, 40.
    tiles.resize(first + std::max<std::size_t>(kFewestAdded, first / 2));
    // Pushed from the highest index down, so spares are handed out lowest first. The first new
    // tile goes to the caller, and Level::Find reserves its room.
    for (std::size_t i = tiles.size() - 1; i > first; --i) {
        owner.Reserve(tiles[i].cache.obstacles);
        spare.push_back(static_cast<int>(i));
    }
    // Keeps at least two buckets per tile: the first 64 last up to 27 tiles, and growing to 40
    // makes 256.
    if (2 * tiles.size() > heads.size()) {
        heads.assign(std::bit_ceil(std::max(kMinBuckets, 4 * tiles.size())), -1);
        // Relinked in index order, so the chains depend only on the calls made so far.
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            // Spares and the tile about to be returned have no place yet; linking them would file
            // them under stale coordinates.
            if (tiles[i].linked) {
                Link(static_cast<int>(i));
            }
        }
    }
    return static_cast<int>(first);
}

void StaticTiles::Level::Unlink(int index) {
    Tile& tile = tiles[static_cast<std::size_t>(index)];
    tile.linked = false;
    // Follows the links themselves rather than the tiles, so removing a chain's first tile needs
    // no special case.
    int* link = &heads[BucketOf(tile.x, tile.y, tile.z)];
    while (*link >= 0 && *link != index) {
        link = &tiles[static_cast<std::size_t>(*link)].next;
    }
    if (*link == index) {
        *link = tile.next;
    }
}

void StaticTiles::Level::Link(int index) {
    Tile& tile = tiles[static_cast<std::size_t>(index)];
    int& head = heads[BucketOf(tile.x, tile.y, tile.z)];
    tile.linked = true;
    tile.next = head;
    head = index;
}

}  // namespace engine::physics_detail
