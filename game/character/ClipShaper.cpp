/*
 * Pairs a bone with its counterpart across the body, so that a mirrored ClipShaper can write a
 * left bone's key on the right one and the reverse.
 */
#include "game/character/ClipShaper.h"

namespace game {

HumanoidBone ClipShaper::OtherSide(HumanoidBone bone) {
    using B = HumanoidBone;
    switch (bone) {
        case B::LeftUpperArm:
            return B::RightUpperArm;
        case B::LeftLowerArm:
            return B::RightLowerArm;
        case B::RightUpperArm:
            return B::LeftUpperArm;
        case B::RightLowerArm:
            return B::LeftLowerArm;
        case B::LeftUpperLeg:
            return B::RightUpperLeg;
        case B::LeftLowerLeg:
            return B::RightLowerLeg;
        case B::LeftFoot:
            return B::RightFoot;
        case B::RightUpperLeg:
            return B::LeftUpperLeg;
        case B::RightLowerLeg:
            return B::LeftLowerLeg;
        case B::RightFoot:
            return B::LeftFoot;
        // Middle bones keep their key, but a mirrored shaper still mirrors its turn or offset, so
        // a chest turn changes direction.
        case B::Pelvis:
        case B::Spine:
        case B::Head:
            return bone;
    }
    return bone;
}

}  // namespace game
