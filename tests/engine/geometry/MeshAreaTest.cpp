/*
 * Checks the side area of a mesh, taken from its local bounds, and the zero returned for a null
 * mesh.
 */
#include "engine/geometry/Mesh.h"
#include "engine/geometry/MeshArea.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

TEST(MeshAreaTest, SideAreaIsHeightTimesDepthOfTheLocalBounds) {
    testing_support::TestContext context;
    auto* mesh = engine::DataAssets::Create<engine::Mesh>();
    // Y runs from 0 to 2 and z from 2 to 5, giving 2 * 3 = 6; the x extent of 4 must not count.
    mesh->SetVertices({{-1.0f, 0.0f, 2.0f}, {3.0f, 0.5f, 2.0f}, {0.0f, 2.0f, 5.0f}});
    EXPECT_FLOAT_EQ(engine::Utils::GetYZAreaOfMesh(mesh), 2.0f * 3.0f);
    EXPECT_EQ(engine::Utils::GetYZAreaOfMesh(nullptr), 0.0f);
}

}  // namespace
