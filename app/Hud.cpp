/*
 * Draws the counters, the course progress and short-lived pops over the game. Two sources feed it:
 * Read looks up the current values at each Draw, while the change listeners set up by Listen only
 * queue pops, which Update drops once they are over. The listeners capture the HUD, so the
 * destructor removes them. They stay in place across stages; StageBegan replaces just the stage
 * number, course and runner and clears the pops. Heights are measured upward from the bottom of
 * the screen.
 */
#include "app/Hud.h"

#include "app/HudStyle.h"
#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Overlay.h"
#include "game/core/CharacterPowerManager.h"
#include "game/core/CoinManager.h"
#include "game/runner/RunCharacterController.h"
#include "game/zombie/FollowerCharacterController.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace app {
namespace {

using engine::Rect;
using engine::Vec2;

// Below this power a runner looks dull, unless it says otherwise once it runs.
constexpr float kDullBelow = 0.3f;

void Bar(const Rect& track, float fill, const engine::Color& color) {
    engine::Overlay::DrawRect(track, hud::kTrack);
    // The fill is held to 0..1, so a value such as 1.2 cannot draw past the track.
    engine::Overlay::DrawRect(
        {track.x, track.y, track.width * std::clamp(fill, 0.0f, 1.0f), track.height}, color);
}

// How far a pop has come: 0 when it appears, 1 when it is gone.
float PopAge(const Hud::Pop& pop) {
    // A pop that appeared 0.45 s ago has age 0.5. The result has no upper bound here; Update
    // removes the pop at 1.
    return static_cast<float>((engine::Time::timeAsDouble() - pop.time) / Hud::kPopSeconds);
}

engine::Color Faded(engine::Color color, float age) {
    // Squaring the age keeps a pop bright at first: at 0.5 it still has 75% of its opacity, at 0.9
    // only 19%.
    color.a *= 1.0f - age * age;
    return color;
}

}  // namespace

Hud::~Hud() {
    Unlisten();
}

void Hud::StageBegan(int stage) {
    stage_ = stage;
    course_ = CourseProgress::OfActiveScene();
    // May be null when the stage has no such runner, so Read checks it before use.
    runner_ = engine::FindObjectOfType<game::RunCharacterController>();
    pops_.clear();
}

void Hud::Listen() {
    // Tried again on each Update until the service turns up. Once coins_ is set no second listener
    // is added, which would double the pops.
    if (!coins_) {
        if (auto* coins = engine::DataAssets::FindFirstOfType<game::CoinManager>()) {
            coins_ = coins;
            coinListener_ = engine::Listener<int, int>::FromFunction([this](int now, int before) {
                // The sign is forced: a change from 5 to 8 gives "+3", from 8 to 5 "-3".
                AddPop(Pop::Kind::Coin, fmt::format("{:+d}", now - before), now > before);
            });
            coins->OnCoinChanged().AddListener(coinListener_);
        }
    }
    if (!power_) {
        if (auto* power = engine::DataAssets::FindFirstOfType<game::CharacterPowerManager>()) {
            power_ = power;
            powerListener_ = engine::Listener<float, float>::FromFunction([this](float now,
                                                                                 float before) {
                AddPop(Pop::Kind::Power, now > before ? "power up" : "power down", now > before);
            });
            power->OnPowerChanged().AddListener(powerListener_);
        }
    }
}

void Hud::Unlisten() {
    // A null Ref means there is no service to detach from: it was not found or no longer exists.
    if (game::CoinManager* coins = coins_.get()) {
        coins->OnCoinChanged().RemoveListener(coinListener_);
    }
    if (game::CharacterPowerManager* power = power_.get()) {
        power->OnPowerChanged().RemoveListener(powerListener_);
    }
    coins_.Reset();
    power_.Reset();
}

void Hud::AddPop(Pop::Kind kind, std::string text, bool gain) {
    pops_.push_back({kind, std::move(text), gain, engine::Time::timeAsDouble()});
}

void Hud::Update() {
    Listen();
    std::erase_if(pops_, [](const Pop& pop) { return PopAge(pop) >= 1.0f; });
}

Hud::Values Hud::Read() const {
    Values values;
    values.stage = stage_;
    // Looked up here and not through coins_, so Read works even before Update has attached the
    // listeners.
    if (const auto* coins = engine::DataAssets::FindFirstOfType<game::CoinManager>()) {
        values.coins = coins->CurrentCoin();
    }
    const game::RunCharacterController* runner = runner_.get();
    if (const auto* power = engine::DataAssets::FindFirstOfType<game::CharacterPowerManager>()) {
        values.power = power->CurrentPower();
        // A runner shows its look once it runs; before, its look is not yet set from the power.
        values.dull =
            runner && runner->enabled() ? runner->IsDull() : power->CurrentPower() < kDullBelow;
    }
    const game::FollowerCharacterController::Census census =
        game::FollowerCharacterController::TakeCensus();
    // Tests inPlay, not following: a stage where no follower has joined yet shows 0, one without
    // followers shows nothing.
    if (census.inPlay > 0) {
        values.followers = census.following;
    }
    values.progress = course_.Progress();
    return values;
}

void Hud::Draw() const {
    const Values values = Read();
    const hud::Metrics m = hud::Current();
    const float top = m.height - m.margin;
    const float small = m.line * 0.8f;

    if (values.coins) {
        const Rect coin{m.margin, top - m.line, m.line, m.line};
        engine::Overlay::DrawRect(coin, hud::kCoinRim);
        // An inset of 15% on both sides leaves an inner square 70% as wide as the rim.
        const float inset = m.line * 0.15f;
        engine::Overlay::DrawRect(
            {coin.x + inset, coin.y + inset, coin.width - 2 * inset, coin.height - 2 * inset},
            hud::kCoin);
        text_ = game::CoinManager::PriceFormat(*values.coins);
        const Vec2 at{coin.xMax() + m.line * 0.3f, top};
        hud::Label(at, m.line, text_, hud::kText);
        // Measured while text_ still holds the coin text; the stage and follower labels below
        // reuse the same buffer.
        const float popX = at.x + hud::TextWidth(text_, m.line) + m.line * 0.4f;
        for (const Pop& pop : pops_) {
            if (pop.kind == Pop::Kind::Coin) {
                const float age = PopAge(pop);
                // Rises as it fades, from 0.6 of a line below the count to level with it.
                hud::Label({popX, top - m.line * 0.6f * (1.0f - age)}, m.line, pop.text,
                           Faded(pop.gain ? hud::kCoin : hud::kDull, age));
            }
        }
    }
    if (values.stage > 0) {
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "Stage {}", values.stage);
        hud::Label({m.width * 0.5f, top}, small, text_, hud::kText,
                   engine::TextAnchor::UpperCenter);
    }
    if (values.followers) {
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "followers {}", *values.followers);
        hud::Label({m.width - m.margin, top}, small, text_, hud::kText,
                   engine::TextAnchor::UpperRight);
    }
    if (values.progress) {
        const Rect track{m.margin, top - m.line * 1.9f, m.width - 2 * m.margin, m.line * 0.35f};
        Bar(track, *values.progress, hud::kProgress);
        // The runner's mark on the course.
        const float x = track.x + track.width * *values.progress;
        engine::Overlay::DrawRect({x - m.line * 0.15f, track.y - m.line * 0.1f, m.line * 0.3f,
                                   track.height + m.line * 0.2f},
                                  hud::kText);
    }
    if (values.power) {
        const Rect track{m.margin, m.hudBottom, m.width * 0.32f, m.line * 0.5f};
        Bar(track, *values.power, values.dull ? hud::kDull : hud::kLively);
        hud::Label({track.xMax() + m.line * 0.4f, track.y + track.height * 0.5f}, small,
                   values.dull ? "dull" : "lively", values.dull ? hud::kDull : hud::kLively,
                   engine::TextAnchor::MiddleLeft);
        for (const Pop& pop : pops_) {
            if (pop.kind == Pop::Kind::Power) {
                const float age = PopAge(pop);
                // Starts 0.3 of a line below the bar's lower edge, crosses it at age 0.3 and ends
                // 0.7 above, one line of travel in all.
                hud::Label({track.x, track.y - m.line * (0.3f - age)}, small, pop.text,
                           Faded(pop.gain ? hud::kLively : hud::kDull, age));
            }
        }
    }
}

}  // namespace app
