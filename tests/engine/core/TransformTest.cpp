/*
 * Checks rotations, transforms in a hierarchy and component lookup against fixed values or a
 * step-by-step calculation. The transform tests build small parent and child chains, change a
 * local or world value, and read the world result, which depends on the ancestors too. Two of them
 * aim at the marks left by a change: a read may clean part of the tree, and the next write must
 * still reach descendants and watchers. Turning by 90 about y takes forward into right, a rule
 * many expected numbers rest on.
 */
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using engine::GameObject;
using engine::Quat;
using engine::Transform;
using engine::Vec3;
namespace math = engine::math;
using testing_support::TestContext;

using testing_support::ExpectNear;

namespace {

TEST(EulerTest, AnglesApplyAboutZThenXThenY) {
    // Rotating right (x) by z=90 gives up; then x=90 turns up into forward; then y=90 turns
    // forward into right. Any other order lands elsewhere.
    Quat q = math::FromEuler({90.0f, 90.0f, 90.0f});
    ExpectNear(q * math::kRight, math::kRight);
    ExpectNear(math::FromEuler({0, 90, 0}) * math::kForward, math::kRight);
    ExpectNear(math::FromEuler({90, 0, 0}) * math::kForward, {0, -1, 0});
    ExpectNear(math::FromEuler({0, 0, 90}) * math::kRight, math::kUp);
}

// A world matrix scales first, then turns, then moves, under its parent's; a point taken through it
// lands where those steps, one after the other, take it.
TEST(TransformTest, WorldMatrixScalesThenTurnsThenMovesUnderItsParent) {
    TestContext context;
    struct Placement {
        Vec3 position;
        Vec3 euler;
        Vec3 scale;
    };
    // Each pair is parent then child. In the third, the parent's scale of 2 along y meets a child
    // turned by 45 about x, which skews the child; no single position, turn and scale could
    // describe that, so the test takes a point through the matrix instead. The fourth mirrors
    // along x.
    const std::pair<Placement, Placement> cases[] = {
        {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{1, 2, 3}, {0, 0, 0}, {1, 1, 1}}},
        {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, {{1, 2, 3}, {10, 20, 30}, {2, 0.5f, 3}}},
        {{{-4, 1, 7}, {0, 90, 0}, {1, 2, 1}}, {{1, 0, 0}, {45, 0, 0}, {3, 1, 0.25f}}},
        {{{5, -2, 0}, {30, 60, 90}, {-1, 1, 1}}, {{0, 1, -1}, {0, 0, 270}, {1, 1, 4}}},
    };
    const Vec3 point(0.3f, -0.7f, 1.1f);
    const auto place = [](const Placement& p, const Vec3& at) {
        return p.position + math::FromEuler(p.euler) * (p.scale * at);
    };
    for (const auto& [outer, inner] : cases) {
        GameObject* parent = GameObject::Create("Parent");
        parent->transform()->SetLocalPosition(outer.position);
        parent->transform()->SetLocalEulerAngles(outer.euler);
        parent->transform()->SetLocalScale(outer.scale);
        GameObject* child = GameObject::Create("Child", parent->transform());
        child->transform()->SetLocalPosition(inner.position);
        child->transform()->SetLocalEulerAngles(inner.euler);
        child->transform()->SetLocalScale(inner.scale);
        const engine::Mat4& world = child->transform()->localToWorldMatrix();
        ExpectNear(Vec3(world * engine::Vec4(point, 1.0f)), place(outer, place(inner, point)));
        // world[column][3] is the bottom row; exactly 0, 0, 0, 1 keeps w at 1 for a transformed
        // point, so no division is needed.
        EXPECT_EQ(world[0][3], 0.0f);
        EXPECT_EQ(world[1][3], 0.0f);
        EXPECT_EQ(world[2][3], 0.0f);
        EXPECT_EQ(world[3][3], 1.0f);
    }
}

TEST(EulerTest, ReadBackInZeroTo360ReproducesTheRotation) {
    // With x at 90 or -90 the turns about y and z share an axis, so many angle triples mean the
    // same rotation; the angles read back may differ from those given, and the loop compares only
    // the rotation.
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},  {-10, -20, -30}, {80, 190, 350},
                          {89.9f, 0, 0}, {90, 45, 0},   {-90, 30, 0},    {270, 10, 20},
                          {0, 360, 0},   {45, 720, -45}};
    for (const Vec3& degrees : cases) {
        Vec3 back = math::ToEuler(math::FromEuler(degrees));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            EXPECT_LT(back[axis], 360.0f);
        }
        Quat original = math::FromEuler(degrees);
        Quat rebuilt = math::FromEuler(back);
        // A quaternion and its negative are the same rotation, so a dot product of -1 counts as
        // equal too.
        EXPECT_NEAR(std::abs(glm::dot(original, rebuilt)), 1.0f, 1e-5f)
            << degrees.x << "," << degrees.y << "," << degrees.z;
    }
    ExpectNear(math::ToEuler(math::FromEuler({-10, -20, -30})), {350, 340, 330}, 1e-3f);
}

TEST(TransformTest, PointAndDirectionConversionsRoundTripUnderAParent) {
    TestContext context;
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({1, 2, 3});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child", parent->transform());
    child->transform()->SetLocalPosition({0, 0, 1});

    // The offset (0, 0, 1) doubles to (0, 0, 2), turns into (2, 0, 0) and is added to (1, 2, 3),
    // giving (3, 2, 3).
    ExpectNear(child->transform()->position(), {3, 2, 3});
    ExpectNear(child->transform()->forward(), math::kRight);
    // A vector takes the scale of 2 along, a direction is only turned.
    ExpectNear(parent->transform()->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(parent->transform()->TransformDirection({0, 0, 1}), {1, 0, 0});
    const Vec3 point{-4, 7, 0.5f};
    ExpectNear(child->transform()->InverseTransformPoint(child->transform()->TransformPoint(point)),
               point);
    ExpectNear(child->transform()->InverseTransformDirection(
                   child->transform()->TransformDirection(point)),
               point);

    child->transform()->SetPosition({0, 0, 0});
    ExpectNear(child->transform()->position(), {0, 0, 0});
    // The world offset (-1, -2, -3) from the parent, turned back by 90 about y, is (3, -2, -1);
    // halved by the scale it is (1.5, -1, -0.5).
    ExpectNear(child->transform()->localPosition(), {1.5f, -1, -0.5f});
}

TEST(TransformTest, ReparentingKeepsTheWorldPlacementOrTheLocalOne) {
    TestContext context;
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 180, 0});
    for (bool worldStays : {true, false}) {
        GameObject* object = GameObject::Create("object");
        object->transform()->SetPosition({1, 1, 1});
        object->transform()->SetEulerAngles({0, 30, 0});
        object->transform()->SetParent(parent->transform(), worldStays);
        if (worldStays) {
            ExpectNear(object->transform()->position(), {1, 1, 1});
            EXPECT_NEAR(object->transform()->eulerAngles().y, 30.0f, 1e-3f);
        } else {
            // The local numbers stay and the world place changes: turned by 180 about y, (1, 1, 1)
            // becomes (-1, 1, -1), and adding (10, 0, 0) gives (9, 1, -1).
            ExpectNear(object->transform()->localPosition(), {1, 1, 1});
            ExpectNear(object->transform()->position(), {9, 1, -1});
        }
    }
}

TEST(TransformTest, RotationsLookAtAndRotateAround) {
    TestContext context;
    engine::Transform* t = GameObject::Create("t")->transform();
    // Turns add up: 45 + 45 = 90 about the object's own y, which the world turn by -90 then
    // cancels.
    t->Rotate({0, 45, 0});
    t->Rotate({0, 45, 0});
    EXPECT_NEAR(t->eulerAngles().y, 90.0f, 1e-3f);
    t->Rotate(math::kUp, -90.0f, engine::Space::World);
    ExpectNear(t->forward(), math::kForward);

    t->LookAt(Vec3{0, 0, -5});
    ExpectNear(t->forward(), {0, 0, -1});
    t->LookAt(Vec3{0, 5, 5}, math::kUp);
    ExpectNear(t->forward(), glm::normalize(Vec3{0, 1, 1}));
    ExpectNear(t->up(), glm::normalize(Vec3{0, 1, -1}));

    t->SetPosition({1, 0, 0});
    t->SetRotation(math::Identity());
    // Moves and turns at once: (1, 0, 0) swings round the origin to (0, 0, -1), and the same turn
    // is applied to the rotation, so forward becomes right.
    t->RotateAround({0, 0, 0}, math::kUp, 90.0f);
    ExpectNear(t->position(), {0, 0, -1});
    ExpectNear(t->forward(), math::kRight);
}

TEST(TransformTest, SiblingOrderCycleRefusalAndChangedMark) {
    TestContext context;
    GameObject* parent = GameObject::Create("parent");
    GameObject* a = GameObject::Create("a", parent->transform());
    GameObject* b = GameObject::Create("b", parent->transform());
    GameObject* c = GameObject::Create("c", b->transform());
    EXPECT_EQ(parent->transform()->GetChild(1), b->transform());
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(parent->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    EXPECT_EQ(parent->transform()->Find("b/c"), c->transform());
    EXPECT_EQ(parent->transform()->Find("b/x"), nullptr);

    // Would close a loop, since c lies below parent; the call is refused with a log line and
    // parent remains a root.
    parent->transform()->SetParent(c->transform());
    EXPECT_EQ(parent->transform()->parent(), nullptr);
    EXPECT_FALSE(context.log().lines().empty());

    c->transform()->SetHasChanged(false);
    parent->transform()->SetLocalPosition({0, 1, 0});
    EXPECT_TRUE(c->transform()->hasChanged()) << "a change of an ancestor marks descendants";
    ExpectNear(c->transform()->position(), {0, 1, 0});
}

// Repeated writes stop marking at subtrees that are marked already; every way of cleaning a
// transform below must make the next write reach it again.
TEST(TransformTest, RepeatedWritesStillReachEveryDescendant) {
    TestContext context;
    Transform* root = GameObject::Create("root")->transform();
    Transform* middle = GameObject::Create("middle", root)->transform();
    Transform* leaf = GameObject::Create("leaf", middle)->transform();
    leaf->SetLocalPosition({0, 0, 1});
    float x = 0.0f;
    // Each call moves the root by another 1, so a position kept from an earlier write cannot match
    // x.
    const auto write = [&] { root->SetPosition({x += 1.0f, 0, 0}); };

    // The second write finds the subtree still marked, as nothing was read in between; leaf must
    // end at 2, not 1.
    write();
    write();
    ExpectNear(leaf->position(), {x, 0, 1});
    write();
    {
        SCOPED_TRACE("after the leaf's matrix was computed");
        ExpectNear(leaf->position(), {x, 0, 1});
    }

    write();
    // Cleans middle but not leaf. The next write finds leaf marked under a clean parent, and leaf
    // must still come out at the newest x.
    ExpectNear(middle->position(), {x, 0, 0});
    write();
    {
        SCOPED_TRACE("after only the middle's matrix was computed");
        ExpectNear(leaf->position(), {x, 0, 1});
    }

    write();
    leaf->SetHasChanged(false);
    write();
    EXPECT_TRUE(leaf->hasChanged()) << "after the leaf's flag was reset";

    // The tree above is marked and unread at this point, so the newcomer joins below marked
    // parents; its position must include the write that follows, and leaf's local z of 1.
    Transform* late = GameObject::Create("late", leaf)->transform();
    write();
    SCOPED_TRACE("a child added under a marked subtree");
    ExpectNear(late->position(), {x, 0, 1});
}

// A watcher's promise: after every read of the watched world matrix, the next change to the
// transform or an ancestor is heard, however the marks of the tree were left.
TEST(TransformTest, WatcherHearsTheFirstChangeAfterEachRead) {
    struct Counter : engine::TransformWatcher {
        int told = 0;
        void TransformChanged() override { ++told; }
    };
    TestContext context;
    Transform* root = GameObject::Create("root")->transform();
    Transform* middle = GameObject::Create("middle", root)->transform();
    Transform* leaf = GameObject::Create("leaf", middle)->transform();
    Transform* other = GameObject::Create("other")->transform();
    // Declared after the context, so it dies first while leaf still exists; the watcher is
    // therefore taken off at the end of the test.
    Counter counter;
    leaf->SetWatcher(&counter);
    // The changes run in this order on one tree, each leaving its marks for the next; the last
    // needs the reparenting before it.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"root moved",
         [&] {
             root->SetPosition({1, 0, 0});
         }},
        {"root moved twice",
         [&] {
             root->SetPosition({2, 0, 0});
             root->SetPosition({3, 0, 0});
         }},
        {"middle read, root moved",
         [&] {
             root->SetPosition({4, 0, 0});
             (void)middle->localToWorldMatrix();
             root->SetPosition({5, 0, 0});
         }},
        {"leaf flag reset, root moved",
         [&] {
             leaf->SetHasChanged(false);
             root->SetPosition({6, 0, 0});
         }},
        {"leaf turned",
         [&] {
             leaf->SetLocalEulerAngles({0, 90, 0});
         }},
        {"leaf scaled", [&] { leaf->SetLocalScale(Vec3(2.0f)); }},
        {"leaf reparented", [&] { leaf->SetParent(other); }},
        {"new parent moved",
         [&] {
             other->SetPosition({0, 1, 0});
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        (void)leaf->localToWorldMatrix();
        const int before = counter.told;
        change();
        // More than one call per change is allowed; silence is not.
        EXPECT_GT(counter.told, before);
    }
    (void)leaf->localToWorldMatrix();
    const int before = counter.told;
    middle->SetPosition({9, 9, 9});
    EXPECT_EQ(counter.told, before) << "the old parent is no ancestor any more";
    leaf->SetWatcher(nullptr);
}

TEST(LookupTest, ChildrenParentsAndSceneSearchSkipInactiveObjectsUnlessAsked) {
    TestContext context;
    class Probe : public engine::Component {};
    GameObject* root = GameObject::Create("root");
    // Made before shown, so a search that includes inactive objects meets hidden's probe first.
    GameObject* hidden = GameObject::Create("hidden", root->transform());
    GameObject* shown = GameObject::Create("shown", root->transform());
    Probe* hiddenProbe = hidden->AddComponent<Probe>();
    Probe* shownProbe = shown->AddComponent<Probe>();
    hidden->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<Probe>(), shownProbe);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), hiddenProbe);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
    EXPECT_EQ(engine::FindObjectOfType<Probe>(), shownProbe);

    GameObject* leaf = GameObject::Create("leaf", shown->transform());
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), shownProbe);
    EXPECT_EQ(leaf->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(GameObject::Find("leaf"), leaf);
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
}

}  // namespace
