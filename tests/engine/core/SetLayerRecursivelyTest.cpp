/*
 * Builds a small tree and checks that setting a layer from one object down changes that object and
 * its descendants, even an inactive one, and leaves its parent and sibling at layer 0.
 */
#include "engine/core/GameObject.h"
#include "engine/core/SetLayerRecursively.h"
#include "engine/core/Transform.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

TEST(SetLayerRecursivelyTest, SetsTheLayerOfTheWholeHierarchyBelowTheTarget) {
    testing_support::TestContext context;
    engine::GameObject* root = engine::GameObject::Create("Root");
    engine::GameObject* target = engine::GameObject::Create("Target");
    engine::GameObject* child = engine::GameObject::Create("Child");
    engine::GameObject* grandchild = engine::GameObject::Create("Grandchild");
    engine::GameObject* sibling = engine::GameObject::Create("Sibling");
    // Target gets both a parent and a sibling, the two places a walk in the wrong direction would
    // reach.
    target->transform()->SetParent(root->transform());
    child->transform()->SetParent(target->transform());
    grandchild->transform()->SetParent(child->transform());
    sibling->transform()->SetParent(root->transform());
    grandchild->SetActive(false);  // inactive objects are part of the hierarchy too

    engine::Utils::SetLayerRecursively(target, 9);
    EXPECT_EQ(target->layer(), 9);
    EXPECT_EQ(child->layer(), 9);
    EXPECT_EQ(grandchild->layer(), 9);
    EXPECT_EQ(root->layer(), 0);
    EXPECT_EQ(sibling->layer(), 0);

    // A null target is allowed; nothing is checked afterwards, so the call only has to return.
    engine::Utils::SetLayerRecursively(nullptr, 9);
}

}  // namespace
