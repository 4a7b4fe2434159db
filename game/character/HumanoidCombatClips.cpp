/*
 * Writes the keys of five one-shot clips: a punch, a bite, a fall, a kick and a two-handed swing.
 * Each function gives bones a list of phases with a turn or offset, and the shaper multiplies the
 * phase by the clip's length. The bones of a clip share the phases of its main beats, so that
 * limbs, hips and head arrive together; move such a phase in one list and the others must follow.
 * Turns add up from hips to chest to head, so a head key often takes back part of what the chest
 * does.
 */
#include "game/character/ClipShaper.h"
#include "game/character/HumanoidClipShapes.h"

namespace game {
namespace {

using B = HumanoidBone;
using S = ClipShaper;
using engine::Vec3;

// Dead and Kick start with the arms lowered this far, and Kick returns to it.
constexpr float kArmDown = ClipShaper::kArmDown;

}  // namespace

// The clip lasts 0.6 s: the wind-up peaks at 0.12 s, the fist lands at 0.24 s and stays out until
// 0.33 s, then returns to the guard it started from.
void ShapePunchLeft(ClipShaper& s) {
    // From a boxing guard, a short wind-up and the left fist thrown straight ahead with the left
    // shoulder; the right fist stays up.
    const engine::Quat guard = S::LeftArm(62, 50);
    const engine::Quat guardElbow = S::Euler(0, 115, 0);
    // Lowered by 84 degrees and then swung forward by 88, the arm points almost straight ahead,
    // with about a tenth of its length (cos 84) to the side. Lowering it less would send the fist
    // outwards.
    s.Turns(B::LeftUpperArm, {{0.0f, guard},
                              {0.2f, S::LeftArm(66, 40)},
                              {0.4f, S::LeftArm(84, 88)},
                              {0.55f, S::LeftArm(84, 86)},
                              {1.0f, guard}});
    // The elbow folds a little tighter, from 115 to 125 degrees, before it opens to 5, so the
    // reach comes from the forearm as much as from the shoulder.
    s.Turns(B::LeftLowerArm, {{0.0f, guardElbow},
                              {0.2f, S::Euler(0, 125, 0)},
                              {0.4f, S::Euler(0, 5, 0)},
                              {0.55f, S::Euler(0, 8, 0)},
                              {1.0f, guardElbow}});
    // The guard is written for the left side, so the right arm takes its mirror image. When the
    // shaper is itself mirrored, it mirrors the turn once more and sends it to the left arm, which
    // gives back the plain left guard. Two equal keys hold the arm still.
    s.Turns(B::RightUpperArm, {{0.0f, S::Mirror(guard)}, {1.0f, S::Mirror(guard)}});
    s.Turns(B::RightLowerArm, {{0.0f, S::Mirror(guardElbow)}, {1.0f, S::Mirror(guardElbow)}});
    // The chest first pulls the left shoulder back by 12 degrees, then drives it forward by 28.
    // With the 10 degrees of the hips below, the shoulder line turns about 38 at the blow.
    s.Turns(B::Spine, {{0.0f, S::Euler(6, 0, 0)},
                       {0.2f, S::Euler(6, -12, 0)},
                       {0.4f, S::Euler(10, 28, 0)},
                       {0.55f, S::Euler(10, 26, 0)},
                       {1.0f, S::Euler(6, 0, 0)}});
    s.Turns(B::Pelvis,
            {{0.0f, S::Euler(0, 0, 0)}, {0.4f, S::Euler(0, 10, 0)}, {1.0f, S::Euler(0, 0, 0)}});
    // The hips stay 4 cm low to go with the bent knees and move 6 cm forward with the fist.
    s.Shifts(
        B::Pelvis,
        {{0.0f, Vec3(0, -0.04f, 0)}, {0.4f, Vec3(0, -0.05f, 0.06f)}, {1.0f, Vec3(0, -0.04f, 0)}});
    // Turning back by 15 degrees keeps the face nearer to straight ahead while hips and chest turn
    // under it.
    s.Turns(B::Head,
            {{0.0f, S::Euler(4, 0, 0)}, {0.4f, S::Euler(4, -15, 0)}, {1.0f, S::Euler(4, 0, 0)}});
    // A fighting stance: left foot forward, right foot back, knees soft.
    s.Turns(B::LeftUpperLeg, {{0.0f, S::Euler(-18, 0, 0)}});
    // Thigh, shin and foot turns cancel, which keeps the soles level: -18 + 20 - 2 on the left and
    // 12 + 14 - 26 on the right. Change one angle and another in the same leg has to make up for
    // it.
    s.Turns(B::LeftLowerLeg, {{0.0f, S::Euler(20, 0, 0)}});
    s.Turns(B::LeftFoot, {{0.0f, S::Euler(-2, 0, 0)}});
    s.Turns(B::RightUpperLeg, {{0.0f, S::Euler(12, 0, 0)}});
    s.Turns(B::RightLowerLeg, {{0.0f, S::Euler(14, 0, 0)}});
    s.Turns(B::RightFoot, {{0.0f, S::Euler(-26, 0, 0)}});
}

// The lunge peaks at phase 0.42, about 0.38 s into the 0.9 s clip. The last keys differ slightly
// from the first, so the held pose is not quite the starting one.
void ShapeBite(ClipShaper& s) {
    // Arms reaching ahead, the body rears up, lunges and tears with the head.
    s.TurnsBoth(B::LeftUpperArm, B::RightUpperArm,
                {{0.0f, S::LeftArm(82, 80)},
                 {0.25f, S::LeftArm(70, 110)},
                 {0.42f, S::LeftArm(80, 75)},
                 {1.0f, S::LeftArm(82, 80)}});
    s.TurnsBoth(
        B::LeftLowerArm, B::RightLowerArm,
        {{0.0f, S::Euler(0, 10, 0)}, {0.42f, S::Euler(0, 40, 0)}, {1.0f, S::Euler(0, 10, 0)}});
    // The chest leans back 8 degrees before it drops forward to 32. While it stays down, the turns
    // of 8 and -8 about y make the tearing motion, which the head repeats more strongly at the
    // same phases, 0.55 and 0.7.
    s.Turns(B::Spine, {{0.0f, S::Euler(8, 0, 0)},
                       {0.25f, S::Euler(-8, 0, 0)},
                       {0.42f, S::Euler(32, 0, 0)},
                       {0.55f, S::Euler(30, 8, 0)},
                       {0.7f, S::Euler(30, -8, 0)},
                       {1.0f, S::Euler(10, 0, 0)}});
    s.Turns(B::Head, {{0.0f, S::Euler(0, 0, 0)},
                      {0.25f, S::Euler(-25, 0, 0)},
                      {0.42f, S::Euler(20, 0, 0)},
                      {0.55f, S::Euler(15, 12, 6)},
                      {0.7f, S::Euler(15, -12, -6)},
                      {1.0f, S::Euler(-5, 0, 0)}});
    // The hips move back 4 cm as the body rears and 10 cm ahead in the lunge, sinking 5 cm as the
    // knees bend.
    s.Shifts(B::Pelvis, {{0.0f, Vec3(0)},
                         {0.25f, Vec3(0, 0.02f, -0.04f)},
                         {0.42f, Vec3(0, -0.05f, 0.1f)},
                         {1.0f, Vec3(0, -0.02f, 0.02f)}});
    // The feet have no keys here. Thigh and shin nearly cancel instead, as in -20 + 25 at the
    // lunge, so the soles tip by about 5 degrees.
    s.TurnsBoth(
        B::LeftUpperLeg, B::RightUpperLeg,
        {{0.0f, S::Euler(-4, 0, 0)}, {0.42f, S::Euler(-20, 0, 0)}, {1.0f, S::Euler(-5, 0, 0)}});
    s.TurnsBoth(
        B::LeftLowerLeg, B::RightLowerLeg,
        {{0.0f, S::Euler(8, 0, 0)}, {0.42f, S::Euler(25, 0, 0)}, {1.0f, S::Euler(10, 0, 0)}});
}

// In the 1.5 s clip the knees give way at about 0.26 s, the back reaches the ground at 0.9 s and
// the bounce peaks at 1.08 s. The pelvis carries the topple by turning to -90 degrees about x.
void ShapeDead(ClipShaper& s) {
    // Hit: the knees buckle and the body folds forward, then it topples backwards, lands flat on
    // its back with a small bounce and lies still, head rolled aside. Lying, the hips are 13 cm
    // above the ground, 36 cm behind where the body stood.
    s.Turns(B::Pelvis, {{0.0f, S::Euler(0, 0, 0)},
                        {0.17f, S::Euler(8, 0, 0)},
                        {0.4f, S::Euler(-45, 0, 5)},
                        {0.6f, S::Euler(-90, 0, 8)},
                        {0.72f, S::Euler(-86, 0, 8)},
                        {1.0f, S::Euler(-90, 0, 8)}});
    // These offsets go with the pelvis turns above. At phase 0.72 the hips rise 5 cm, from -0.87
    // to -0.82, while the turn eases to -86: that is the bounce. A change to one list alone would
    // lift the body off the ground or sink it.
    s.Shifts(B::Pelvis, {{0.0f, Vec3(0)},
                         {0.17f, Vec3(0, -0.15f, 0.02f)},
                         {0.4f, Vec3(0, -0.5f, -0.2f)},
                         {0.6f, Vec3(0, -0.87f, -0.35f)},
                         {0.72f, Vec3(0, -0.82f, -0.36f)},
                         {1.0f, Vec3(0, -0.87f, -0.36f)}});
    s.Turns(B::Spine, {{0.0f, S::Euler(0, 0, 0)},
                       {0.17f, S::Euler(20, 0, 0)},
                       {0.4f, S::Euler(-15, 0, 0)},
                       {0.6f, S::Euler(0, 0, 0)},
                       {0.72f, S::Euler(6, 0, 0)},
                       {1.0f, S::Euler(2, 0, -4)}});
    s.Turns(B::Head, {{0.0f, S::Euler(0, 0, 0)},
                      {0.17f, S::Euler(25, 0, 0)},
                      {0.4f, S::Euler(30, 0, 0)},
                      {0.6f, S::Euler(-5, 0, 0)},
                      {0.72f, S::Euler(8, 0, 0)},
                      {1.0f, S::Euler(0, 35, 0)}});
    // The shared keys stop at 0.72 so that the legs can have different final keys below. A key at
    // 1.0 here would give each leg two keys at the same time.
    s.TurnsBoth(B::LeftUpperLeg, B::RightUpperLeg,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.17f, S::Euler(-30, 0, 0)},
                 {0.4f, S::Euler(-50, 0, 0)},
                 {0.6f, S::Euler(-15, 0, 0)},
                 {0.72f, S::Euler(-25, 0, 0)}});
    s.TurnsBoth(B::LeftLowerLeg, B::RightLowerLeg,
                {{0.0f, S::Euler(0, 0, 0)},
                 {0.17f, S::Euler(45, 0, 0)},
                 {0.4f, S::Euler(60, 0, 0)},
                 {0.6f, S::Euler(30, 0, 0)},
                 {0.72f, S::Euler(35, 0, 0)}});
    // One knee stays up a little: a body at rest is not symmetric.
    s.Turns(B::LeftUpperLeg, {{1.0f, S::Euler(-12, 0, 0)}});
    // The knee bends twice as far as the thigh rises, so the shin slopes down as steeply as the
    // thigh slopes up: -12 + 24 leaves 12. The right leg does the same with 4 and 8.
    s.Turns(B::LeftLowerLeg, {{1.0f, S::Euler(24, 0, 0)}});
    s.Turns(B::RightUpperLeg, {{1.0f, S::Euler(-4, 0, 0)}});
    s.Turns(B::RightLowerLeg, {{1.0f, S::Euler(8, 0, 0)}});
    s.TurnsBoth(
        B::LeftFoot, B::RightFoot,
        {{0.0f, S::Euler(0, 0, 0)}, {0.6f, S::Euler(10, 0, 0)}, {1.0f, S::Euler(20, 0, 0)}});
    s.TurnsBoth(B::LeftUpperArm, B::RightUpperArm,
                {{0.0f, S::LeftArm(kArmDown, 4)},
                 {0.17f, S::LeftArm(60, 40)},
                 {0.4f, S::LeftArm(20, 60)},
                 {0.6f, S::LeftArm(10, 10)}});
    // As with the legs, the arms part after their last shared key and come to rest at different
    // angles.
    s.Turns(B::LeftUpperArm, {{1.0f, S::LeftArm(25, 0)}});
    s.Turns(B::RightUpperArm, {{1.0f, S::Mirror(S::LeftArm(40, 10))}});
    s.TurnsBoth(B::LeftLowerArm, B::RightLowerArm,
                {{0.0f, S::Euler(0, 12, 0)},
                 {0.4f, S::Euler(0, 40, 0)},
                 {0.6f, S::Euler(0, 20, 0)},
                 {1.0f, S::Euler(0, 30, 0)}});
}

// The foot is fully out at phase 0.38, about 0.3 s into the 0.8 s clip. The first and last keys
// match, so the body ends in the pose it started from.
void ShapeKick(ClipShaper& s) {
    // The right knee comes up, the leg snaps out straight and folds back; the arms balance.
    s.Turns(B::RightUpperLeg, {{0.0f, S::Euler(0, 0, 0)},
                               {0.2f, S::Euler(-65, 0, 0)},
                               {0.38f, S::Euler(-88, 0, 0)},
                               {0.55f, S::Euler(-55, 0, 0)},
                               {1.0f, S::Euler(0, 0, 0)}});
    // The knee is bent by 95 degrees while the thigh rises, then opens to 5 for the snap. At that
    // moment pelvis, thigh and shin add up to -8 - 88 + 5 = -91, so the shin is about level.
    s.Turns(B::RightLowerLeg, {{0.0f, S::Euler(0, 0, 0)},
                               {0.2f, S::Euler(95, 0, 0)},
                               {0.38f, S::Euler(5, 0, 0)},
                               {0.55f, S::Euler(75, 0, 0)},
                               {1.0f, S::Euler(0, 0, 0)}});
    s.Turns(B::RightFoot, {{0.0f, S::Euler(0, 0, 0)},
                           {0.2f, S::Euler(10, 0, 0)},
                           {0.38f, S::Euler(35, 0, 0)},
                           {0.55f, S::Euler(10, 0, 0)},
                           {1.0f, S::Euler(0, 0, 0)}});
    // The standing leg bends slightly, and its turns cancel against the pelvis at both beats: -6 +
    // 14 - 8 and -4 + 10 - 6.
    s.Turns(B::LeftUpperLeg, {{0.0f, S::Euler(0, 0, 0)},
                              {0.2f, S::Euler(-6, 0, 0)},
                              {0.38f, S::Euler(-4, 0, 0)},
                              {1.0f, S::Euler(0, 0, 0)}});
    s.Turns(B::LeftLowerLeg, {{0.0f, S::Euler(0, 0, 0)},
                              {0.2f, S::Euler(14, 0, 0)},
                              {0.38f, S::Euler(10, 0, 0)},
                              {0.55f, S::Euler(14, 0, 0)},
                              {1.0f, S::Euler(0, 0, 0)}});
    s.Turns(B::LeftFoot, {{0.0f, S::Euler(0, 0, 0)},
                          {0.2f, S::Euler(-8, 0, 0)},
                          {0.38f, S::Euler(-6, 0, 0)},
                          {1.0f, S::Euler(0, 0, 0)}});
    // The chest leans back 18 degrees on top of the 8 of the pelvis to balance the raised leg; the
    // head comes forward by 10 to take back part of it.
    s.Turns(B::Spine, {{0.0f, S::Euler(0, 0, 0)},
                       {0.2f, S::Euler(5, 0, 0)},
                       {0.38f, S::Euler(-18, 0, 0)},
                       {0.55f, S::Euler(0, 0, 0)},
                       {1.0f, S::Euler(0, 0, 0)}});
    s.Turns(B::Pelvis,
            {{0.0f, S::Euler(0, 0, 0)}, {0.38f, S::Euler(-8, 0, 0)}, {1.0f, S::Euler(0, 0, 0)}});
    s.Shifts(B::Pelvis, {{0.0f, Vec3(0)}, {0.38f, Vec3(0, -0.03f, 0)}, {1.0f, Vec3(0)}});
    s.Turns(B::Head,
            {{0.0f, S::Euler(0, 0, 0)}, {0.38f, S::Euler(10, 0, 0)}, {1.0f, S::Euler(0, 0, 0)}});
    s.Turns(B::LeftUpperArm, {{0.0f, S::LeftArm(kArmDown, 4)},
                              {0.2f, S::LeftArm(45, 40)},
                              {0.38f, S::LeftArm(40, 30)},
                              {0.55f, S::LeftArm(50, 40)},
                              {1.0f, S::LeftArm(kArmDown, 4)}});
    s.Turns(B::LeftLowerArm, {{0.0f, S::Euler(0, 12, 0)},
                              {0.2f, S::Euler(0, 50, 0)},
                              {0.38f, S::Euler(0, 40, 0)},
                              {1.0f, S::Euler(0, 12, 0)}});
    // A negative forward value swings this arm back while the left one goes forward, against the
    // kicking leg.
    s.Turns(B::RightUpperArm, {{0.0f, S::Mirror(S::LeftArm(kArmDown, 4))},
                               {0.2f, S::Mirror(S::LeftArm(55, -20))},
                               {0.38f, S::Mirror(S::LeftArm(35, -30))},
                               {1.0f, S::Mirror(S::LeftArm(kArmDown, 4))}});
}

// The clip lasts one second, so phases read as seconds: wind-up at 0.3, the strike at 0.5 and the
// follow-through at 0.68.
void ShapeSwing(ClipShaper& s) {
    // Both hands together, a right-handed swing: the chest winds up to the right, swings through
    // and follows through to the left, with the head kept on the ball.
    s.Turns(B::Spine, {{0.0f, S::Euler(8, 0, 0)},
                       {0.3f, S::Euler(8, 45, 0)},
                       {0.5f, S::Euler(12, 0, 0)},
                       {0.68f, S::Euler(10, -60, 0)},
                       {1.0f, S::Euler(8, 0, 0)}});
    s.Turns(B::Pelvis, {{0.0f, S::Euler(0, 0, 0)},
                        {0.3f, S::Euler(0, 15, 0)},
                        {0.5f, S::Euler(0, -5, 0)},
                        {0.68f, S::Euler(0, -25, 0)},
                        {1.0f, S::Euler(0, 0, 0)}});
    // Both arms move as mirror images, which keeps the hands together in front of the chest. The
    // sideways travel therefore comes from spine and pelvis, and a key for one arm alone would
    // part the hands.
    s.TurnsBoth(B::LeftUpperArm, B::RightUpperArm,
                {{0.0f, S::LeftArm(72, 55, 30)},
                 {0.3f, S::LeftArm(40, 60, 30)},
                 {0.5f, S::LeftArm(75, 80, 20)},
                 {0.68f, S::LeftArm(30, 90, 20)},
                 {1.0f, S::LeftArm(72, 55, 30)}});
    // The elbows are almost straight at 0.5, just as the chest passes the middle, which gives the
    // longest reach at the strike.
    s.TurnsBoth(B::LeftLowerArm, B::RightLowerArm,
                {{0.0f, S::Euler(0, 70, 0)},
                 {0.3f, S::Euler(0, 70, 0)},
                 {0.5f, S::Euler(0, 10, 0)},
                 {0.68f, S::Euler(0, 60, 0)},
                 {1.0f, S::Euler(0, 70, 0)}});
    // The head turns against the body: at 0.3 hips and chest make 15 + 45 degrees and the head
    // takes back 30, at 0.68 it gives 35 against 85.
    s.Turns(B::Head, {{0.0f, S::Euler(5, 0, 0)},
                      {0.3f, S::Euler(5, -30, 0)},
                      {0.5f, S::Euler(5, 0, 0)},
                      {0.68f, S::Euler(5, 35, 0)},
                      {1.0f, S::Euler(5, 0, 0)}});
    // Feet apart, knees bent.
    s.TurnsBoth(B::LeftUpperLeg, B::RightUpperLeg, {{0.0f, S::Euler(-5, 0, -8)}});
    // The foot undoes the leg about both axes, -5 + 15 - 10 about x and -8 + 8 about z, so the
    // soles stay about level with the legs spread.
    s.TurnsBoth(B::LeftLowerLeg, B::RightLowerLeg, {{0.0f, S::Euler(15, 0, 0)}});
    s.TurnsBoth(B::LeftFoot, B::RightFoot, {{0.0f, S::Euler(-10, 0, 8)}});
}

}  // namespace game
