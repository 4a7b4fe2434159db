#pragma once

#include "engine/core/Random.h"

#include <utility>

namespace engine::Utils {

// Shuffle's own generator, seeded from the clock on first use: independent of Random (whose
// sequence a stage's seed fixes), so that shuffles differ from run to run.
RandomGenerator& ShuffleRandom();

// Shuffles a random-access list in place (Durstenfeld's Fisher-Yates): every order equally
// likely, exactly size − 1 draws from `rnd`, none for lists of 0 or 1 elements.
template <class List>
void Shuffle(List& list, RandomGenerator& rnd) {
    using std::swap;
    for (int n = static_cast<int>(list.size()); n > 1;) {
        const int k = rnd.Range(0, n);
        --n;
        swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
    }
}

// The same on ShuffleRandom, so successive shuffles continue one sequence.
template <class List>
void Shuffle(List& list) {
    Shuffle(list, ShuffleRandom());
}

}  // namespace engine::Utils
