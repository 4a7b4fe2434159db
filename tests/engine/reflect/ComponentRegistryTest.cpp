/*
 * Tests the registry that describes component types and the field copy built on it. The first test
 * reads the shared registry, filled by the fixture, for field order, kinds and default values. The
 * mistake test builds local registries instead, so its failed registrations stay out of the shared
 * one. The copy tests then put pairs of components on one object and check which fields move, in
 * which order, and when the copy refuses.
 */
#include "engine/reflect/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneTestTypes.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

using engine::ComponentRegistry;
using engine::FieldKind;
using engine::GameObject;
using scene_tests::FieldZoo;
using scene_tests::FieldZooChild;

namespace {

class ComponentRegistryTest : public ::testing::Test {
protected:
    // Runs before each test, including those of the derived copy fixture, which rely on the types
    // being registered.
    void SetUp() override { scene_tests::RegisterSceneTestTypes(); }
    testing_support::TestContext context;
};

TEST_F(ComponentRegistryTest, DescribesFieldsInDeclarationOrderWithKindsAndInitialisers) {
    const engine::ComponentType* zoo = ComponentRegistry::Global().Find("FieldZoo");
    const engine::ComponentType* child = ComponentRegistry::Global().Find("FieldZooChild");
    ASSERT_TRUE(zoo && child);
    EXPECT_EQ(child->base(), zoo);
    // Lookup by C++ type and lookup by name lead to the same description object.
    EXPECT_EQ(ComponentRegistry::Global().Find(std::type_index(typeid(FieldZooChild))), child);

    // Flattened to name and kind pairs, so one comparison checks both the order and the kinds. The
    // base's fields come first, which puts the child's own "extra" last.
    std::vector<std::pair<std::string, FieldKind>> fields;
    for (const auto* field : child->AllFields()) {
        fields.emplace_back(field->name, field->kind);
    }
    using K = FieldKind;
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, FieldKind>>{{"flag", K::Bool},
                                                                      {"count", K::Int},
                                                                      {"ratio", K::Float},
                                                                      {"label", K::String},
                                                                      {"size", K::Vec2},
                                                                      {"offset", K::Vec3},
                                                                      {"weights", K::Vec4},
                                                                      {"tint", K::Color},
                                                                      {"mood", K::Enum},
                                                                      {"steps", K::Float},
                                                                      {"moods", K::Enum},
                                                                      {"target", K::ObjectRef},
                                                                      {"anchor", K::TransformRef},
                                                                      {"buddy", K::ComponentRef},
                                                                      {"prefab", K::TemplateRef},
                                                                      {"controller", K::AssetRef},
                                                                      {"targets", K::ObjectRef},
                                                                      {"extra", K::Float}}));
    // An array field reports the kind of its elements, so "steps" is listed as Float above and
    // only this flag tells it from a plain float.
    EXPECT_TRUE(zoo->FindField("steps")->isArray);
    EXPECT_FALSE(zoo->FindField("ratio")->isArray);
    EXPECT_TRUE(zoo->FindField("target")->required);
    // AllFields gave 18 entries through the base, while the child itself declares just "extra".
    ASSERT_EQ(child->declaredFields().size(), 1u);

    EXPECT_EQ(zoo->DefaultValue(*zoo->FindField("count")), engine::FieldValue{7});
    EXPECT_EQ(zoo->DefaultValue(*zoo->FindField("label")), engine::FieldValue{std::string("zoo")});
    EXPECT_EQ(child->DefaultValue(*child->FindField("extra")), engine::FieldValue{3.0f});
}

TEST_F(ComponentRegistryTest, RegistrationMistakesThrow) {
    ComponentRegistry registry;
    registry.Add<FieldZoo>("Zoo");
    // A type can be registered once, even under a new name; the next line shows that a name cannot
    // serve two types either.
    EXPECT_THROW(registry.Add<FieldZoo>("Zoo2"), std::logic_error);
    EXPECT_THROW((registry.Add<scene_tests::StageRecorder>("Zoo")), std::logic_error);
    // The base must come first; enumerations before their fields.
    ComponentRegistry empty;
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_THROW((empty.Add<FieldZooChild, FieldZoo>("Child")), std::logic_error);
    EXPECT_THROW(empty.Add<FieldZoo>("Zoo").Field("mood", &FieldZoo::mood), std::logic_error);
    ComponentRegistry reserved;
    // The name "type" is refused for a field, whatever member it points to.
    EXPECT_THROW(reserved.Add<FieldZoo>("Zoo").Field("type", &FieldZoo::label), std::logic_error);
    // A condition needs a mark before it and an enumeration field of its own type.
    ComponentRegistry conditions;
    // Mood has to be known first, or registering the "mood" field below would throw as it did
    // above.
    conditions.AddEnum<scene_tests::Mood>("Mood", {{"Calm", scene_tests::Mood::Calm}});
    auto zoo = conditions.Add<FieldZoo>("Zoo")
                   .Field("mood", &FieldZoo::mood)
                   .Field("count", &FieldZoo::count);
    // No mark has been made yet, so there is nothing for the condition to apply to, although
    // "mood" is a fitting field.
    EXPECT_THROW(zoo.When("mood", {scene_tests::Mood::Calm}), std::logic_error);
    zoo.RequiresTag("Player");
    // With the mark in place, the field itself is what fails: "count" is an integer and "nope"
    // does not exist. The last call repeats the first one and now passes, so the failed attempts
    // did not use up the mark.
    EXPECT_THROW(zoo.When("count", {scene_tests::Mood::Calm}), std::logic_error);
    EXPECT_THROW(zoo.When("nope", {scene_tests::Mood::Calm}), std::logic_error);
    EXPECT_NO_THROW(zoo.When("mood", {scene_tests::Mood::Calm}));
}

class CopyDeclaredFieldsTest : public ComponentRegistryTest {};

TEST_F(CopyDeclaredFieldsTest, RefusesDifferentExactTypes) {
    GameObject* object = GameObject::Create("o");
    auto* zoo = object->AddComponent<FieldZoo>();
    auto* child = object->AddComponent<FieldZooChild>();
    auto* recorder = object->AddComponent<scene_tests::StageRecorder>();
    // Different counts on the two sides, so a copy in either direction would show.
    zoo->count = 1;
    child->count = 2;
    // The source comes first, the destination second. Neither base to derived nor derived to base
    // is allowed.
    EXPECT_FALSE(engine::CopyDeclaredFields(*zoo, *child));
    EXPECT_FALSE(engine::CopyDeclaredFields(*child, *zoo));
    EXPECT_FALSE(engine::CopyDeclaredFields(*recorder, *zoo));
    EXPECT_EQ(zoo->count, 1);
    EXPECT_EQ(child->count, 2);
}

TEST_F(CopyDeclaredFieldsTest, CopiesOnlyTheExactTypesOwnFields) {
    GameObject* object = GameObject::Create("o");
    auto* from = object->AddComponent<FieldZooChild>();
    auto* to = object->AddComponent<FieldZooChild>();
    from->extra = 42.0f;
    from->count = 5;
    from->label = "from";
    ASSERT_TRUE(engine::CopyDeclaredFields(*from, *to));
    EXPECT_EQ(to->extra, 42.0f);
    // Count and label belong to the base's declaration, so they keep their initialisers, 7 and
    // "zoo", and do not become 5 and "from".
    EXPECT_EQ(to->count, 7);
    EXPECT_EQ(to->label, "zoo");
}

TEST_F(CopyDeclaredFieldsTest, WritesInDeclarationOrderThroughSetters) {
    GameObject* object = GameObject::Create("o");
    auto* from = object->AddComponent<scene_tests::OrderedSetters>();
    auto* to = object->AddComponent<scene_tests::OrderedSetters>();
    // The source is filled in the reverse order, so the order logged below can only come from the
    // declaration.
    from->SetSecond(2);
    from->SetFirst(1);
    std::vector<std::string> written;
    // The log is attached to the destination alone, so it holds the copy's writes and not the two
    // calls above.
    to->written = &written;
    ASSERT_TRUE(engine::CopyDeclaredFields(*from, *to));
    EXPECT_EQ(written, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(to->first(), 1);
    EXPECT_EQ(to->second(), 2);
}

// Both components have the same exact type, so the refusal comes from the lack of a registration.
TEST_F(CopyDeclaredFieldsTest, AnUnregisteredTypeCopiesNothing) {
    GameObject* object = GameObject::Create("o");
    auto* a = object->AddComponent<scene_tests::Unregistered>();
    auto* b = object->AddComponent<scene_tests::Unregistered>();
    EXPECT_FALSE(engine::CopyDeclaredFields(*a, *b));
}

}  // namespace
