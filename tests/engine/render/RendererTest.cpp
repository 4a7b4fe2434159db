/*
 * Checks what renderers draw and how large it is: materials and their copies, shader lookup, the
 * search for a renderer, bounds, generated shapes, text meshes and submeshes. Each test opens a
 * test context before it creates objects, and some read its log to confirm that bad input was
 * reported. Shapes are checked through relations between their vertices, normals, texture
 * coordinates and winding, not against stored vertex lists.
 */
#include "engine/core/GameObject.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture2D.h"
#include "support/Expect.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Shader;
using engine::Vec3;
using testing_support::TestContext;

using testing_support::ExpectNear;

namespace {

TEST(MaterialTest, InstancePerObjectLeavesTheSharedMaterialUntouched) {
    TestContext context;
    Material* shared = Material::Create();
    shared->SetName("Ground");
    shared->SetColor(Color::Red());
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // The first call copies the shared material and puts the copy in its place, so
    // sharedMaterial() returns the copy from then on. Later calls find it there and make no
    // further one.
    Material* instance = a->material();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    EXPECT_EQ(instance->name(), "Ground (Instance)");
    EXPECT_EQ(a->material(), instance);
    EXPECT_EQ(a->sharedMaterial(), instance);
    instance->SetColor(Color::Blue());
    EXPECT_EQ(shared->color(), Color::Red());
    EXPECT_EQ(b->sharedMaterial(), shared);
    // Still on the shared material until now, b gets a copy of its own and not the one made for a.
    EXPECT_NE(b->material(), instance);

    // Replacing the shared material makes the next access copy the new one.
    Material* other = Material::Create();
    a->SetSharedMaterial(other);
    EXPECT_NE(a->material(), instance);
    EXPECT_NE(a->material(), other);
    // With no material set there is nothing to copy, so the result is null and not a default
    // material.
    EXPECT_EQ(GameObject::Create("C")->AddComponent<MeshRenderer>()->material(), nullptr);
}

TEST(MaterialTest, CopyCarriesEveryPropertyAndStaysIndependent) {
    TestContext context;
    // Uses a shader other than the default, so a copy that fell back to the standard one would be
    // noticed.
    Material* source = Material::Create(Shader::Find("Custom/AlphaMaskShader"));
    source->SetName("Mask");
    auto* texture = engine::Texture2D::Create(4, 2);
    source->SetMainTexture(texture);
    source->SetTexture("_Mask", texture);
    source->SetColor("_BaseColor", Color(0.1f, 0.2f, 0.3f, 0.4f));
    source->SetFloat("_Cutoff", 0.5f);
    source->SetMainTextureScale({4.0f, 2.0f});
    source->SetMainTextureOffset({0.5f, 0.0f});
    source->SetHideFlags(engine::HideFlags::NotEditable);

    Material* copy = Material::CreateCopy(*source);
    EXPECT_NE(copy, source);
    // The name is carried over unchanged; the " (Instance)" suffix that material() gives is not
    // added here.
    EXPECT_EQ(copy->name(), "Mask");
    EXPECT_EQ(copy->shader(), source->shader());
    EXPECT_EQ(copy->mainTexture(), texture);
    EXPECT_EQ(copy->GetTexture("_Mask"), texture);
    EXPECT_EQ(copy->GetColor("_BaseColor"), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(copy->GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(copy->mainTextureScale(), engine::Vec2(4.0f, 2.0f));
    EXPECT_EQ(copy->mainTextureOffset(), engine::Vec2(0.5f, 0.0f));
    EXPECT_TRUE(engine::HasFlag(copy->hideFlags(), engine::HideFlags::NotEditable));

    copy->SetColor(Color::Green());
    copy->SetMainTextureScale({1.0f, 1.0f});
    // The source set "_BaseColor" but not its main colour, which therefore still reads white: the
    // two are separate properties, and the green went into the copy alone.
    EXPECT_EQ(source->color(), Color::White());
    EXPECT_EQ(source->mainTextureScale(), engine::Vec2(4.0f, 2.0f));

    // Textures are held by reference: a destroyed one reads as none.
    texture->DestroyImmediate();
    EXPECT_EQ(copy->mainTexture(), nullptr);
}

TEST(MaterialTest, ShadersComeFromTheRegistryByName) {
    TestContext context;
    for (const char* name : {"Standard", "Unlit/Color", "Unlit/Texture", "Custom/AlphaMaskShader",
                             "Mobile/Particles/Alpha Blended"}) {
        const Shader* shader = Shader::Find(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->name(), name);
    }
    // An unknown name gives null and a log line, not a substitute shader.
    EXPECT_EQ(Shader::Find("Legacy/Nothing"), nullptr);
    EXPECT_TRUE(context.log().Contains("Shader.Find: no shader named 'Legacy/Nothing'"));
    // A material created without a shader gets the standard one.
    EXPECT_EQ(Material::Create()->shader(), Shader::Standard());
}

TEST(RendererTest, FirstRendererSkipsInactiveDescendants) {
    TestContext context;
    GameObject* root = GameObject::Create("Root");
    // Added before the other child, so a search that ignored the active state would meet this
    // renderer first.
    GameObject* hidden = GameObject::Create("Hidden", root->transform());
    hidden->AddComponent<MeshRenderer>();
    hidden->SetActive(false);
    GameObject* child = GameObject::Create("Child", root->transform());
    GameObject* grandchild = GameObject::Create("Grandchild", child->transform());
    // A text mesh counts as a renderer too, and this one is two levels below the root, so the
    // search has to go deeper than direct children.
    auto* shown = grandchild->AddComponent<engine::TextMesh>();
    EXPECT_EQ(engine::FindFirstRenderer(root), shown);
    auto* own = root->AddComponent<MeshRenderer>();
    // A renderer on the root itself comes before those of its descendants.
    EXPECT_EQ(engine::FindFirstRenderer(root), own);
    EXPECT_EQ(engine::FindFirstRenderer(nullptr), nullptr);
}

TEST(RendererTest, MeshRendererBoundsFollowTheTransform) {
    TestContext context;
    GameObject* cube = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    cube->transform()->SetPosition({10, 0, 0});
    cube->transform()->SetLocalScale({2, 1, 4});
    const engine::Bounds bounds = cube->GetComponent<MeshRenderer>()->bounds();
    // The cube is one unit wide and centred on its origin, so its bounds repeat the position and
    // the scale.
    ExpectNear(bounds.center, {10, 0, 0});
    ExpectNear(bounds.size(), {2, 1, 4});
    cube->transform()->SetEulerAngles({0, 90, 0});
    // The bounds stay aligned with the world axes, so a quarter turn about Y swaps x and z: 2 by 1
    // by 4 becomes 4 by 1 by 2.
    ExpectNear(cube->GetComponent<MeshRenderer>()->bounds().size(), {4, 1, 2});
}

TEST(PrimitivesTest, ShapesHaveTheirSizeAndFaceOutward) {
    TestContext context;
    struct Case {
        const char* name;
        Mesh* mesh;
        // Full extent along each axis; a zero marks a flat shape.
        Vec3 size;
    };
    const Case cases[] = {
        {"box", engine::primitives::CreateBox({2, 3, 4}), {2, 3, 4}},
        {"sphere", engine::primitives::CreateSphere(0.5f), {1, 1, 1}},
        {"capsule", engine::primitives::CreateCapsule(0.5f, 2.0f), {1, 2, 1}},
        {"cylinder", engine::primitives::CreateCylinder(0.5f, 2.0f), {1, 2, 1}},
        {"plane", engine::primitives::CreatePlane(10, 10), {10, 0, 10}},
        {"quad", engine::primitives::CreateQuad(), {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const Mesh& mesh = *c.mesh;
        ExpectNear(mesh.bounds().size(), c.size, 2e-3f);
        // One normal and one texture coordinate per vertex. The loop below indexes normals with
        // vertex indices, so a shorter list has to stop the test here.
        ASSERT_EQ(mesh.normals().size(), mesh.vertices().size()) << c.name;
        ASSERT_EQ(mesh.uvs().size(), mesh.vertices().size()) << c.name;
        ASSERT_GT(mesh.triangleCount(), 0) << c.name;
        const auto& v = mesh.vertices();
        const auto& t = mesh.triangles();
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const auto a = static_cast<std::size_t>(t[i]);
            const auto b = static_cast<std::size_t>(t[i + 1]);
            const auto cc = static_cast<std::size_t>(t[i + 2]);
            // The order of the corners decides the direction of this vector, and its length is
            // twice the triangle's area. A triangle collapsed to a line gives zero and so fails
            // the check below as well.
            const Vec3 face = glm::cross(v[b] - v[a], v[cc] - v[a]);
            // The winding agrees with the vertex normals, which point away from the centre.
            EXPECT_GT(glm::dot(face, mesh.normals()[a] + mesh.normals()[b] + mesh.normals()[cc]),
                      0.0f)
                << c.name << " triangle " << i / 3;
            const Vec3 centroid = (v[a] + v[b] + v[cc]) / 3.0f;
            // The plane and the quad have no inside, so facing outward means nothing for them. The
            // solids are convex and centred on the origin, so the way from the origin to a
            // triangle's centre points outward too.
            if (c.size.x > 0 && c.size.y > 0 && c.size.z > 0) {
                EXPECT_GT(glm::dot(face, centroid), 0.0f) << c.name << " triangle " << i / 3;
            }
        }
    }
}

TEST(PrimitivesTest, BoxFacesReadUprightFromOutside) {
    TestContext context;
    const Vec3 size{2, 3, 4};
    const Mesh& box = *engine::primitives::CreateBox(size);
    struct Face {
        const char* name;
        Vec3 normal;
        Vec3 u;  // the viewer's right, seen from outside
        // The viewer's up, seen from outside.
        Vec3 v;
    };
    const Face faces[] = {
        {"right", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {"left", {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"top", {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {"bottom", {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"back", {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {"front", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& face : faces) {
        int corners = 0;
        for (std::size_t i = 0; i < box.vertices().size(); ++i) {
            // Vertices are assigned to a face by their exact normal, which works because the box
            // does not share corner vertices between its faces.
            if (box.normals()[i] != face.normal) {
                continue;
            }
            ++corners;
            const Vec3 p = box.vertices()[i];
            // Projects the corner onto the face's axes, divides by the face's size and shifts
            // -0.5..0.5 to 0..1. The absolute value keeps the size positive for axes that point
            // backward. On the left face u is (0, 0, -1) and the size is 4, so a corner at z = -2
            // gives 2 / 4 + 0.5 = 1.
            const engine::Vec2 expected(
                glm::dot(p, face.u) / glm::dot(glm::abs(face.u), size) + 0.5f,
                glm::dot(p, face.v) / glm::dot(glm::abs(face.v), size) + 0.5f);
            // Exact comparison holds because corners lie at half the size, so each division gives
            // exactly 0.5 or -0.5.
            EXPECT_EQ(box.uvs()[i], expected)
                << face.name << " corner " << p.x << ", " << p.y << ", " << p.z;
        }
        // Without this count a face whose normal matched no vertex would pass unchecked.
        EXPECT_EQ(corners, 4) << face.name;
    }
}

TEST(TextMeshTest, BoundsAreTheFontsBlockAtTheLineHeightCarriedByTheTransform) {
    TestContext context;
    auto* text = GameObject::Create("Label")->AddComponent<engine::TextMesh>();
    text->SetText("x 20\nx 300");
    text->characterSize = 0.1f;
    text->fontSize = 100;  // line height 1 unit
    // The line height is the product of both sizes and a factor of 0.1: 0.1 * 100 * 0.1 would be
    // 0.1, so the expected 1 is checked before the block sizes below build on it.
    EXPECT_FLOAT_EQ(text->lineHeight(), 1.0f);
    text->anchor = engine::TextAnchor::MiddleCenter;
    const engine::Bounds centred = text->localBounds();
    ExpectNear(centred.center, {0, 0, 0});
    // Two lines of height 1 at the default spacing. The text is flat, so its depth is exactly
    // zero.
    EXPECT_NEAR(centred.size().y, 2.0f, 1e-4f);
    EXPECT_EQ(centred.size().z, 0.0f);
    text->anchor = engine::TextAnchor::UpperLeft;
    // The top left corner sits at the origin and the block hangs down from it, so the lowest point
    // is at y = -2.
    ExpectNear(text->localBounds().min(), {0, -2.0f, 0});
    text->anchor = engine::TextAnchor::LowerRight;
    // Now the bottom right corner is at the origin, so the block rises to y = 2 and ends at x = 0.
    ExpectNear(text->localBounds().max(), {0, 2.0f, 0});
    text->lineSpacing = 1.5f;
    // One line plus one stretched gap: 1 + 1.5 = 2.5.
    EXPECT_NEAR(text->localBounds().size().y, 2.5f, 1e-4f);

    // Widths come from the glyphs, not from a count of characters.
    text->SetText("MMMM");
    // Read before the text is replaced, since the bounds follow the current text.
    const float wide = text->localBounds().size().x;
    text->SetText("iiii");
    EXPECT_GT(wide, text->localBounds().size().x * 2.0f);

    text->transform()->SetPosition({10, 0, 5});
    text->transform()->SetLocalScale({2, 2, 2});
    const engine::Bounds world = text->bounds();
    ExpectNear(world.size(), text->localBounds().size() * 2.0f);
    // The scale applies to the local corner before the position is added. The corner is at (0, 1,
    // 0) for a single line, so it ends up at (10, 2, 5).
    ExpectNear(world.max(), Vec3(10, 0, 5) + text->localBounds().max() * 2.0f);

    // A font size of 0 does not collapse the text: a default size takes over, and character size 1
    // then gives a line height of 1.3.
    text->fontSize = 0;
    text->characterSize = 1.0f;
    EXPECT_FLOAT_EQ(text->lineHeight(), 1.3f);
}

}  // namespace

namespace {

TEST(MeshTest, SubmeshesShareTheVerticesAndRefuseMalformedLists) {
    testing_support::TestContext context;
    auto* mesh = engine::DataAssets::Create<engine::Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    // The lists are stored one after the other in a single triangle list, and each submesh is a
    // range of it, as the next checks show.
    mesh->SetSubMeshes({{0, 2, 1}, {1, 2, 3}});
    ASSERT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
    // Copied into a vector because the returned range is not one and could not be compared with
    // the expected list directly.
    const auto second = mesh->GetTriangles(1);
    EXPECT_EQ(std::vector<int>(second.begin(), second.end()), (std::vector<int>{1, 2, 3}));
    // Asking for a submesh past the last gives an empty range.
    EXPECT_TRUE(mesh->GetTriangles(2).empty());

    // Four vertices allow the indices 0 to 3, so the 9 is out of range. The first list is valid,
    // yet it must not be taken on its own.
    mesh->SetSubMeshes({{0, 1, 2}, {1, 2, 9}});
    EXPECT_EQ(mesh->subMeshCount(), 2) << "a bad index refuses the whole change";
    EXPECT_EQ(mesh->triangles().size(), 6u);
    // The log names the offending submesh by its index, counted from 0.
    EXPECT_TRUE(context.log().lines().back().text.find("submesh 1") != std::string::npos);

    // Replaces both submeshes with a single one.
    mesh->SetTriangles({0, 1, 2});
    EXPECT_EQ(mesh->subMeshCount(), 1);
    EXPECT_EQ(mesh->GetTriangles(0).size(), 3u);

    // Fewer vertices keep the triangles that still fit; fewer than they name drops them all.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // The remaining triangle uses the indices 0 to 2, which three vertices still cover. With two
    // vertices index 2 names nothing, so the triangles and the submesh go.
    EXPECT_EQ(mesh->triangles().size(), 3u);
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(mesh->triangles().empty());
    EXPECT_EQ(mesh->subMeshCount(), 0);
    EXPECT_TRUE(context.log().lines().back().text.find("too few") != std::string::npos);
}

}  // namespace
