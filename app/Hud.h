#pragma once

#include "app/CourseProgress.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <optional>
#include <string>
#include <vector>

namespace game {
class CharacterPowerManager;
class CoinManager;
class RunCharacterController;
}  // namespace game

namespace app {

// The game's heads-up display, drawn through engine::Overlay in Screen pixels: the coin count,
// a power bar coloured as the runner looks (dull or lively), the follower count on a stage with
// followers, and a progress bar from the runner's start to the finish line. Each change of the
// counters pops up briefly beside them ("+1" by the coins, "power up" or "power down" by the
// bar), driven by the counters' change events: the HUD listens to whichever services exist and
// never makes one itself. One HUD lasts a whole session; StageBegan reads each new stage.
class Hud {
public:
    struct Values {
        std::optional<int> coins;  // none without the coin service
        std::optional<float> power;
        bool dull = false;
        std::optional<int> followers;   // none on a stage without followers
        std::optional<float> progress;  // none without a course
        int stage = 0;                  // 1-based place in the stage list; 0: none
    };

    struct Pop {
        enum class Kind { Coin, Power };
        Kind kind = Kind::Coin;
        std::string text;
        bool gain = true;   // the counter went up
        double time = 0.0;  // game time it popped up
    };
    // How long a pop shows, in seconds of game time.
    static constexpr double kPopSeconds = 0.9;

    Hud() = default;
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // A stage was built: its course (read now, before the runner moves) and its place in the
    // list. Pops of the stage before are dropped.
    void StageBegan(int stage);

    // What the HUD shows, from the counters and the scene as they are now.
    Values Read() const;
    // Once per frame: listens to counters that appeared and lets pops that are over go.
    void Update();
    // Adds this frame's items to the overlay.
    void Draw() const;

    const std::vector<Pop>& pops() const { return pops_; }

private:
    void Listen();
    void Unlisten();
    void AddPop(Pop::Kind kind, std::string text, bool gain);

    engine::Ref<game::CoinManager> coins_;
    engine::Ref<game::CharacterPowerManager> power_;
    engine::Listener<int, int> coinListener_;
    engine::Listener<float, float> powerListener_;
    CourseProgress course_;
    engine::Ref<game::RunCharacterController> runner_;  // the stage's, found when it began
    int stage_ = 0;
    std::vector<Pop> pops_;
    mutable std::string text_;
};

}  // namespace app
