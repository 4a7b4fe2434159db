/*
 * Tests copying registered fields from one live component to another of the same exact type. The
 * fixture registers three component types and fills a source Widget with values that differ from
 * the defaults, so a field that was copied can be told from one that was left alone. Each test
 * copies from that source and checks what moved, what stayed and what was returned: the
 * destination on success, null on refusal.
 */
#include "engine/core/GameObject.h"
#include "engine/reflect/ComponentCopy.h"
#include "engine/reflect/ComponentRegistry.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Gadget : public engine::Component {
public:
    int size = 1;
};

class Widget : public Gadget {
public:
    float speed = 1.0f;
    int level() const { return level_; }
    // A locked widget refuses a new level, as a setter guarding its state does.
    void SetLevel(int level) {
        if (locked) {
            throw std::logic_error("the level of a locked widget cannot change");
        }
        level_ = level;
        ++levelSets;
    }
    std::vector<std::string> names;
    engine::Ref<engine::GameObject> target;
    int levelSets = 0;    // not registered, so never copied
    bool locked = false;  // likewise

private:
    int level_ = 0;
};

class Sprocket : public engine::Component {
public:
    float speed = 1.0f;
};

// Widget is declared on top of Gadget, so `size` belongs to Gadget's entry and not to Widget's.
// The level goes in as a property, which makes a copy call SetLevel instead of writing the private
// member.
void RegisterCopyTestTypes() {
    engine::ComponentRegistry::Global().RegisterModule("component copy tests", [](auto& registry) {
        registry.template Add<Gadget>("CopyTestGadget").Field("size", &Gadget::size);
        registry.template Add<Widget, Gadget>("CopyTestWidget")
            .Field("speed", &Widget::speed)
            .Property("level", &Widget::level, &Widget::SetLevel)
            .Field("names", &Widget::names)
            .Field("target", &Widget::target);
        registry.template Add<Sprocket>("CopyTestSprocket").Field("speed", &Sprocket::speed);
    });
}

class ComponentCopyTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so registration runs before each of them. The
    // context member already exists when this body creates the source object.
    ComponentCopyTest() {
        RegisterCopyTestTypes();
        other_ = engine::GameObject::Create("Other")->AddComponent<Widget>();
        other_->size = 7;
        other_->speed = 2.5f;
        other_->SetLevel(3);
        other_->names = {"a", "b"};
        other_->target = engine::Ref<engine::GameObject>(other_->gameObject());
    }

    testing_support::TestContext context_;
    Widget* other_ = nullptr;
};

TEST_F(ComponentCopyTest, CopiesTheFieldsTheExactTypeDeclaresThroughTheirSetters) {
    auto* comp = engine::GameObject::Create("Comp")->AddComponent<Widget>();
    EXPECT_EQ(engine::Utils::GetCopyOf(comp, other_), comp);
    EXPECT_EQ(comp->speed, 2.5f);
    EXPECT_EQ(comp->level(), 3);
    // Exactly one call of SetLevel on the destination: a write past the setter would leave this at
    // 0.
    EXPECT_EQ(comp->levelSets, 1);
    EXPECT_EQ(comp->names, other_->names);
    EXPECT_EQ(comp->target.get(), other_->gameObject());
    // Inherited fields belong to the base's declaration and stay.
    EXPECT_EQ(comp->size, 1);
}

TEST_F(ComponentCopyTest, AFailingSetterIsLoggedAndTheRestStillCopied) {
    auto* comp = engine::GameObject::Create("Comp")->AddComponent<Widget>();
    // The lock makes SetLevel throw during the copy. Level is the second of four registered
    // fields, so the copy has one field behind it and two still to go.
    comp->locked = true;
    EXPECT_EQ(engine::Utils::GetCopyOf(comp, other_), comp);
    EXPECT_EQ(context_.log().texts(),
              std::vector<std::string>{"the level of a locked widget cannot change"});
    EXPECT_EQ(context_.log().lines().back().level, engine::LogLevel::Error);
    EXPECT_EQ(comp->level(), 0);
    // Fields before and after the failing one are copied.
    EXPECT_EQ(comp->speed, 2.5f);
    EXPECT_EQ(comp->names, other_->names);
    EXPECT_EQ(comp->target.get(), other_->gameObject());
}

TEST_F(ComponentCopyTest, DifferentTypesCopyNothing) {
    auto* base = engine::GameObject::Create("Base")->AddComponent<Gadget>();
    auto* sprocket = engine::GameObject::Create("Sprocket")->AddComponent<Sprocket>();
    // Naming Gadget makes both pointers the same static type, so the refusal has to come from the
    // objects' actual types.
    EXPECT_EQ(engine::Utils::GetCopyOf<Gadget>(base, other_), nullptr);
    EXPECT_EQ(base->size, 1);
    EXPECT_EQ(engine::Utils::CopyDeclaredFields(other_, base), nullptr);
    EXPECT_EQ(other_->size, 7);
    // Both types register a float called "speed", yet a matching name is not enough: the sprocket
    // keeps 1.0 and does not take 2.5.
    EXPECT_EQ(engine::Utils::CopyDeclaredFields(sprocket, other_), nullptr);
    EXPECT_EQ(sprocket->speed, 1.0f);
    EXPECT_EQ(engine::Utils::CopyDeclaredFields(nullptr, other_), nullptr);
    EXPECT_EQ(engine::Utils::CopyDeclaredFields(sprocket, nullptr), nullptr);
}

TEST_F(ComponentCopyTest, AddComponentAddsACopy) {
    engine::GameObject* go = engine::GameObject::Create("Go");
    Widget* added = engine::Utils::AddComponent(go, static_cast<const Widget*>(other_));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(go->GetComponent<Widget>(), added);
    EXPECT_EQ(added->speed, 2.5f);
    // Without an object to add to, the result is null.
    EXPECT_EQ(engine::Utils::AddComponent<Widget>(nullptr, other_), nullptr);
}

}  // namespace
