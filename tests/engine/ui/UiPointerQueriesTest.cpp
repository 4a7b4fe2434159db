#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiPointerQueries.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

using engine::GameObject;
using engine::InputDevice;
using engine::UiElement;
using engine::UiEventSystem;
using engine::Vec2;
using engine::Utils::IsPointerOverUIObject;
using engine::Utils::IsPointerOverUIObjectWithTag;

// A panel object with a button child and an icon grandchild; the button's element lies at the
// left, a loose tagged element without an owner at the right, an element of an unrelated object
// over the button's upper half.
class UiPointerQueriesTest : public ::testing::Test {
protected:
    UiPointerQueriesTest() : ui(*UiEventSystem::Find()) {
        panel->SetTag("Menu");
        button->SetTag("Button");
        button->transform()->SetParent(panel->transform());
        icon->transform()->SetParent(button->transform());
        ui.SetOwner(ui.Add(UiElement{{0, 0, 100, 100}, "button", "", true}), button);
        ui.SetOwner(ui.Add(UiElement{{0, 50, 100, 50}, "tooltip", "", true}), other);
        ui.Add(UiElement{{200, 0, 100, 100}, "loose", "Loose", true});
        ui.Add(UiElement{{400, 0, 100, 100}, "disabled", "Loose", false});
    }

    void PointAt(Vec2 at) {
        InputDevice::MoveMouse(at);
        context.Step();
    }

    testing_support::TestContext context;
    UiEventSystem& ui;
    GameObject* panel = GameObject::Create("Panel");
    GameObject* button = GameObject::Create("Button");
    GameObject* icon = GameObject::Create("Icon");
    GameObject* other = GameObject::Create("Other");
};

TEST_F(UiPointerQueriesTest, PointerOverAnyElementOrOneOfAnObject) {
    struct Case {
        const char* name;
        Vec2 pointer;
        const GameObject* target;
        bool includeChild;
        bool over;
    };
    const Case cases[] = {
        {"any, over the button", {50, 25}, nullptr, false, true},
        {"any, over the loose element", {250, 25}, nullptr, false, true},
        {"any, over a disabled element", {450, 25}, nullptr, false, false},
        {"any, over nothing", {150, 25}, nullptr, false, false},
        {"the button itself", {50, 25}, button, false, true},
        {"the panel, children excluded", {50, 25}, panel, false, false},
        {"the panel, children included", {50, 25}, panel, true, true},
        // The element belongs to the button, above the icon: not one of the icon's descendants.
        {"the icon, children included", {50, 25}, icon, true, false},
        // Under the tooltip the button's element is still hit, lower down.
        {"the button under the tooltip", {50, 75}, button, false, true},
        {"the tooltip's object", {50, 75}, other, true, true},
        {"the panel, beside its elements", {250, 25}, panel, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointAt(c.pointer);
        EXPECT_EQ(IsPointerOverUIObject(c.target, c.includeChild), c.over);
    }
}

TEST_F(UiPointerQueriesTest, TagsComeFromTheOwnerOrFromAnElementWithoutOne) {
    PointAt({50, 25});
    EXPECT_TRUE(IsPointerOverUIObjectWithTag("Button"));
    EXPECT_FALSE(IsPointerOverUIObjectWithTag("Menu"));
    PointAt({250, 25});
    EXPECT_TRUE(IsPointerOverUIObjectWithTag("Loose"));
    PointAt({450, 25});
    EXPECT_FALSE(IsPointerOverUIObjectWithTag("Loose"));

    // A destroyed owner no longer claims its element.
    PointAt({50, 25});
    engine::Destroy(button);
    context.Step();
    EXPECT_FALSE(IsPointerOverUIObjectWithTag("Button"));
    EXPECT_FALSE(IsPointerOverUIObject(panel, true));
    EXPECT_TRUE(IsPointerOverUIObject());
}

}  // namespace
