/*
 * Builds road meshes along paths and checks their shape, materials, collider and upkeep. MakeRoad
 * puts a path and a road generator on one object and runs a frame; after that, a change to the
 * path rebuilds the road at once, while a change to the road's own fields takes effect through
 * TriggerUpdate. The mesh lives on a child object, the holder, which rebuilds reuse along with the
 * mesh. The last test casts rays at the collider that the derived road class keeps up to date.
 */
#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/path/Path.h"
#include "engine/path/RoadMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using engine::GameObject;
using engine::Mesh;
using engine::PathCreator;
using engine::RoadMeshCreator;
using engine::Vec3;
using testing_support::TestContext;

namespace {

// The game's use: after every rebuild the road mesh also goes to a mesh collider.
class CollidingRoad : public RoadMeshCreator {
public:
    int rebuilds = 0;

protected:
    // The base call comes first because it makes the holder and fills the mesh used below. The
    // collider is looked up before one is added, so repeated rebuilds do not pile colliders up.
    // The mesh is handed over every time, even though it is the same object as before, because its
    // contents are new.
    void Rebuild() override {
        RoadMeshCreator::Rebuild();
        ++rebuilds;
        if (GameObject* holder = meshHolder()) {
            auto* collider = holder->GetComponent<engine::MeshCollider>();
            if (!collider) {
                collider = holder->AddComponent<engine::MeshCollider>();
            }
            collider->SetSharedMesh(roadMesh());
        }
    }
};

// Plain pointers to two components of the same object; the struct does not own them.
struct Road {
    PathCreator* path;
    CollidingRoad* road;
};

// Returns a road that is already built: the generator's fields are set before the frame runs. The
// spacing of 0.5 fixes the sample counts the tests expect. Fields changed after this call need a
// TriggerUpdate to show.
Road MakeRoad(TestContext& context, std::vector<Vec3> anchors, bool closed = false) {
    GameObject* object = GameObject::Create("Road");
    auto* path = object->AddComponent<PathCreator>();
    path->SetSpacing(0.5f);
    path->SetAnchors(std::move(anchors), closed);
    auto* road = object->AddComponent<CollidingRoad>();
    road->pathCreator = path;
    road->roadWidth = 4.0f;
    road->thickness = 0.5f;
    context.Step();
    return {path, road};
}

TEST(RoadMeshTest, StraightRoadHasTheExpectedShape) {
    TestContext context;
    Road r = MakeRoad(context, {{0, 0, 0}, {0, 0, 20}});
    GameObject* holder = r.road->meshHolder();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), RoadMeshCreator::kHolderName);
    EXPECT_EQ(holder->transform()->parent(), r.road->transform());
    const Mesh* mesh = holder->GetComponent<engine::MeshFilter>()->sharedMesh();
    ASSERT_EQ(mesh, r.road->roadMesh());
    const std::size_t samples = r.path->samples().size();
    // 20 / 0.5 makes 40 intervals, so 41 samples.
    EXPECT_EQ(samples, 41u);
    // Each interval has four faces, top, underside and two sides, with two triangles each: 8 * 40
    // = 320.
    EXPECT_EQ(mesh->triangleCount(), static_cast<int>(8 * (samples - 1)));
    // roadWidth is the full width, 2 to either side of the path. The top lies level with the path
    // and the thickness hangs below it.
    EXPECT_NEAR(mesh->bounds().min().x, -2.0f, 1e-4f);
    EXPECT_NEAR(mesh->bounds().max().x, 2.0f, 1e-4f);
    EXPECT_NEAR(mesh->bounds().min().y, -0.5f, 1e-4f);
    EXPECT_NEAR(mesh->bounds().max().y, 0.0f, 1e-4f);
    EXPECT_NEAR(mesh->bounds().size().z, 20.0f, 1e-3f);

    // Every face winds toward its stored normal: top up, underside down, sides outward.
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    int up = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const auto a = static_cast<std::size_t>(t[i]);
        // The cross product of two edges points to the side the triangle winds toward. A positive
        // dot product with the first corner's normal means that winding and lighting agree.
        const Vec3 face = glm::cross(v[static_cast<std::size_t>(t[i + 1])] - v[a],
                                     v[static_cast<std::size_t>(t[i + 2])] - v[a]);
        EXPECT_GT(glm::dot(face, mesh->normals()[a]), 0.0f) << "triangle " << i / 3;
        up += glm::dot(glm::normalize(face), engine::math::kUp) > 0.99f ? 1 : 0;
    }
    // Two triangles per interval face up, 80 of the 320; more would mean that an underside or a
    // side is turned the wrong way.
    EXPECT_EQ(up, static_cast<int>(2 * (samples - 1)));

    // The driving surface is submesh 0, drawn with the road material; the rest is submesh 1.
    ASSERT_EQ(mesh->subMeshCount(), 2);
    // These are index counts, three per triangle: 6 for the top's two triangles, 18 for the six
    // others of an interval.
    EXPECT_EQ(mesh->GetTriangles(0).size(), 6 * (samples - 1));
    EXPECT_EQ(mesh->GetTriangles(1).size(), 18 * (samples - 1));
    for (std::size_t i = 0; i < mesh->GetTriangles(0).size(); i += 3) {
        const auto a = static_cast<std::size_t>(mesh->GetTriangles(0)[i]);
        EXPECT_GT(mesh->normals()[a].y, 0.99f);
    }
}

TEST(RoadMeshTest, RebuildsFollowThePathAndReuseHolderAndMesh) {
    TestContext context;
    Road r = MakeRoad(context, {{0, 0, 0}, {0, 0, 20}});
    // Later counts are taken relative to this one, so the test does not depend on how many
    // rebuilds the setup needed.
    const int before = r.road->rebuilds;
    Mesh* mesh = r.road->roadMesh();
    GameObject* holder = r.road->meshHolder();

    r.path->SetAnchors({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}, {10, 0, 40}});
    // No frame has passed since the path changed: the rebuild happens within SetAnchors.
    EXPECT_EQ(r.road->rebuilds, before + 1);
    r.road->TriggerUpdate();
    EXPECT_EQ(r.road->rebuilds, before + 2);
    EXPECT_EQ(r.road->roadMesh(), mesh);
    EXPECT_EQ(r.road->meshHolder(), holder);
    EXPECT_EQ(r.road->transform()->childCount(), 1);
    EXPECT_EQ(holder->GetComponents<engine::MeshCollider>().size(), 1u);
    // The road reaches half its width beyond the path's outermost point (where it runs along z).
    float outermost = 0.0f;
    // The largest x is read from the samples rather than taken as 10, because a smooth curve can
    // swing past its anchors.
    for (const auto& sample : r.path->samples()) {
        outermost = std::max(outermost, sample.position.x);
    }
    EXPECT_NEAR(mesh->bounds().max().x, outermost + 2.0f, 0.05f);
    EXPECT_NEAR(mesh->bounds().max().z, 40.0f, 1e-3f);
    EXPECT_EQ(mesh->triangleCount(), static_cast<int>(8 * (r.path->samples().size() - 1)));

    // A disabled generator does not follow the path until told.
    r.road->SetEnabled(false);
    r.path->SetAnchors({{0, 0, 0}, {0, 0, 5}});
    EXPECT_EQ(r.road->rebuilds, before + 2);
}

TEST(RoadMeshTest, AnExistingFirstChildBecomesTheHolder) {
    TestContext context;
    GameObject* object = GameObject::Create("Road");
    GameObject* child = GameObject::Create("Authored Holder", object->transform());
    // Raises the holder above the path, so that vertices written in the wrong space would show in
    // the height checked at the end.
    child->transform()->SetLocalPosition({0, 5, 0});
    auto* path = object->AddComponent<PathCreator>();
    path->SetAnchors({{0, 0, 0}, {0, 0, 10}});
    auto* road = object->AddComponent<RoadMeshCreator>();
    road->pathCreator = path;
    engine::Material* material = engine::Material::Create();
    engine::Material* underside = engine::Material::Create();
    road->roadMaterial = material;
    road->undersideMaterial = underside;
    road->textureTiling = 8.0f;
    context.Step();
    EXPECT_EQ(road->meshHolder(), child);
    EXPECT_EQ(object->transform()->childCount(), 1);
    auto* renderer = child->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial(), road->roadMaterialInstance());
    // The road surface is drawn with an instance made from its material, the underside with the
    // given material itself. No third slot is filled.
    EXPECT_EQ(renderer->SharedMaterialFor(1), underside);
    EXPECT_EQ(renderer->SharedMaterialFor(2), nullptr);
    // The tiling goes into y, which runs along the road; x, across it, stays at 1.
    EXPECT_EQ(road->roadMaterialInstance()->mainTextureScale(), engine::Vec2(1.0f, 8.0f));
    // Vertices are in the holder's space: the road stays on the path, 5 units below the holder.
    EXPECT_NEAR(road->roadMesh()->bounds().max().y, -5.0f, 1e-4f);
}

TEST(RoadMeshTest, ATileLengthRepeatsTheTextureByTheRoadsLength) {
    struct Case {
        const char* name;
        float length;
        float tileLength;
        float expected;
    };
    // Length over tile length, rounded to a whole number: 100 / 6 = 16.7 gives 17, 100 / 7.5 =
    // 13.3 gives 13, and 3 / 6 = 0.5 gives 1, so even a short road shows one full repeat. A tile
    // length of 0 falls back to textureTiling, here 8.
    const Case cases[] = {
        {"whole repeats, rounded", 100.0f, 6.0f, 17.0f},
        {"rounded down", 100.0f, 7.5f, 13.0f},
        {"a tile longer than the road", 3.0f, 6.0f, 1.0f},
        {"no tile length: the plain tiling", 100.0f, 0.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContext context;
        Road r = MakeRoad(context, {{0, 0, 0}, {0, 0, c.length}});
        engine::Material* material = engine::Material::Create();
        r.road->roadMaterial = material;
        r.road->textureTiling = 8.0f;
        r.road->textureTileLength = c.tileLength;
        // MakeRoad has already built the road with the default fields, so the new ones need a
        // rebuild.
        r.road->TriggerUpdate();
        EXPECT_NEAR(r.path->length(), c.length, 1e-3f);
        const engine::Material* drawn = r.road->roadMaterialInstance();
        ASSERT_NE(drawn, nullptr);
        EXPECT_FLOAT_EQ(drawn->mainTextureScale().y, c.expected);
        EXPECT_FLOAT_EQ(drawn->mainTextureScale().x, 1.0f);
    }
}

// Two roads of different lengths on one material: each draws its own tiling, with the shared
// material's colour and texture, and the shared material keeps its own.
TEST(RoadMeshTest, RoadsSharingAMaterialKeepTheirOwnTiling) {
    TestContext context;
    engine::Material* shared = engine::Material::Create();
    shared->SetColor(engine::Color(0.3f, 0.4f, 0.8f, 1.0f));
    engine::Texture2D* markings = engine::Texture2D::Create(4, 4);
    shared->SetMainTexture(markings);
    Road shortRoad = MakeRoad(context, {{0, 0, 0}, {0, 0, 30}});
    Road longRoad = MakeRoad(context, {{10, 0, 0}, {10, 0, 120}});
    for (Road* r : {&shortRoad, &longRoad}) {
        r->road->roadMaterial = shared;
        // The lengths of 30 and 120 give 30 / 6 = 5 and 120 / 6 = 20 repeats, so a tiling written
        // to the shared material would be wrong for at least one road.
        r->road->textureTileLength = 6.0f;
        r->road->TriggerUpdate();
    }
    struct Expected {
        const char* name;
        Road& road;
        float tiling;
    };
    for (const Expected& e :
         {Expected{"short", shortRoad, 5.0f}, Expected{"long", longRoad, 20.0f}}) {
        SCOPED_TRACE(e.name);
        const auto* renderer = e.road.road->meshHolder()->GetComponent<engine::MeshRenderer>();
        const engine::Material* drawn = renderer->sharedMaterial();
        ASSERT_NE(drawn, nullptr);
        EXPECT_NE(drawn, shared);
        EXPECT_EQ(drawn, e.road.road->roadMaterialInstance());
        EXPECT_FLOAT_EQ(drawn->mainTextureScale().y, e.tiling);
        EXPECT_EQ(drawn->color(), shared->color());
        EXPECT_EQ(drawn->mainTexture(), markings);
    }
    EXPECT_EQ(shared->mainTextureScale(), engine::Vec2(1.0f, 1.0f));

    // A rebuild replaces the copy and follows a change to the shared material.
    const engine::Ref<engine::Material> before(shortRoad.road->roadMaterialInstance());
    shared->SetColor(engine::Color(1.0f, 0.5f, 0.2f, 1.0f));
    shortRoad.road->TriggerUpdate();
    EXPECT_FALSE(before) << "the old copy is gone, not left behind";
    EXPECT_EQ(shortRoad.road->roadMaterialInstance()->color(), shared->color());
    EXPECT_FLOAT_EQ(shortRoad.road->roadMaterialInstance()->mainTextureScale().y, 5.0f);
}

TEST(RoadMeshTest, RaysCastDownAlongThePathHitTheRoad) {
    TestContext context;
    Road r = MakeRoad(context, {{0, 0, 0}, {0, 1, 15}, {15, 2, 30}, {30, 0, 30}, {40, 0, 10}});
    r.road->transform()->SetPosition({3, 1, -2});
    // The road moved after it was built. This frame lets the collider follow before rays are cast,
    // while the path's queries answer in world space.
    context.Step();
    for (float d = 0.25f; d < r.path->length(); d += 1.0f) {
        const Vec3 centre = r.path->GetPointAtDistance(d, engine::EndOfPathInstruction::Stop);
        // Up cross forward points right: for a road along +z it gives +x. Normalizing makes up for
        // slopes, where the two are not perpendicular.
        const Vec3 right = glm::normalize(
            glm::cross(engine::math::kUp,
                       r.path->GetDirectionAtDistance(d, engine::EndOfPathInstruction::Stop)));
        // The road reaches 2 to either side, so 1.5 is still on it and the 3.0 used below is
        // beside it.
        for (float across : {-1.5f, 0.0f, 1.5f}) {
            // Starting 5 above the path with a reach of 10, the ray also covers 5 below it, so a
            // miss is not a matter of range.
            const Vec3 above = centre + right * across + Vec3(0, 5, 0);
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::Raycast(above, {0, -1, 0}, hit, 10.0f))
                << "distance " << d << " across " << across;
            EXPECT_NEAR(hit.point.y, centre.y, 0.1f);
            EXPECT_GT(hit.normal.y, 0.9f);
        }
        // Beside the road there is nothing to hit.
        engine::RaycastHit miss;
        EXPECT_FALSE(engine::Physics::Raycast(centre + right * 3.0f + Vec3(0, 5, 0), {0, -1, 0},
                                              miss, 10.0f))
            << "distance " << d;
    }
}

}  // namespace
