#pragma once

namespace game {

class ClipShaper;

// The keys of each procedural humanoid clip, written into a clip of the right length and loop.
void ShapeIdle(ClipShaper& shaper);
void ShapeWalk(ClipShaper& shaper);
void ShapeRun(ClipShaper& shaper);
void ShapeFalling(ClipShaper& shaper);
void ShapeJumping(ClipShaper& shaper);
void ShapeDance(ClipShaper& shaper);
void ShapeWave(ClipShaper& shaper);
void ShapeTexting(ClipShaper& shaper);
void ShapeHappy(ClipShaper& shaper);
void ShapeDisappointed(ClipShaper& shaper);
// A right punch is its mirror image.
void ShapePunchLeft(ClipShaper& shaper);
void ShapeBite(ClipShaper& shaper);
void ShapeDead(ClipShaper& shaper);
// With the right leg.
void ShapeKick(ClipShaper& shaper);
void ShapeSwing(ClipShaper& shaper);

}  // namespace game
