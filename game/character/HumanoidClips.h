#pragma once

#include <span>
#include <string_view>

namespace game {

// The procedural humanoid clips, by name. Looping: Idle, Walk, Run, Dance, Wave, Texting,
// Falling. One-shots, which end in a pose they hold: PunchLeft, PunchRight, Bite, Dead, Kick,
// Swing, Happy, Disappointed, Jumping.
namespace humanoid_clips {
inline constexpr std::string_view kIdle = "Humanoid Idle";
inline constexpr std::string_view kWalk = "Humanoid Walk";
inline constexpr std::string_view kRun = "Humanoid Run";
inline constexpr std::string_view kDance = "Humanoid Dance";
inline constexpr std::string_view kPunchLeft = "Humanoid PunchLeft";
inline constexpr std::string_view kPunchRight = "Humanoid PunchRight";
inline constexpr std::string_view kBite = "Humanoid Bite";
inline constexpr std::string_view kDead = "Humanoid Dead";
inline constexpr std::string_view kWave = "Humanoid Wave";
inline constexpr std::string_view kKick = "Humanoid Kick";
inline constexpr std::string_view kSwing = "Humanoid Swing";
inline constexpr std::string_view kTexting = "Humanoid Texting";
inline constexpr std::string_view kHappy = "Humanoid Happy";
inline constexpr std::string_view kDisappointed = "Humanoid Disappointed";
inline constexpr std::string_view kFalling = "Humanoid Falling";
inline constexpr std::string_view kJumping = "Humanoid Jumping";
}  // namespace humanoid_clips

std::span<const std::string_view> HumanoidClipNames();

// Makes each humanoid clip for which no live clip of that name exists yet (so a runtime makes
// them once, and content may bring its own under the same name first). Keys come from simple
// periodic shapes in code, for the bones of HumanoidSkeleton.
void EnsureHumanoidClips();

}  // namespace game
