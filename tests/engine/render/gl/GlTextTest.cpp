/*
 * Renders text and overlay items to an image and checks the pixels that come back. The fixture
 * opens an offscreen GL context, builds a renderer on it and sets up a tagged main camera. A test
 * then adds objects, steps the world, adds overlay items if it needs them, draws, and compares
 * colours and the renderer's statistics. Where the image has the size of the screen, projected
 * points and measured labels index it directly, with no flip of y. Colour checks allow a few steps
 * per channel for rounding and blending.
 */
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/Primitives.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderer.h"
#include "support/AllocationCounter.h"
#include "support/GlRenderFixture.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>

using engine::Camera;
using engine::Color;
using engine::GameObject;
using engine::Overlay;
using engine::Rect;
using engine::Screen;
using engine::TextAnchor;
using engine::TextMesh;
using engine::Vec2;
using engine::Vec3;
using engine::gl::FrameImage;
using engine::gl::GlContext;
using engine::gl::GlRenderer;

namespace {

using Rgb = std::array<int, 3>;

// Goes through the engine's own ToByte, so expected bytes follow the engine's rounding. Alpha is
// dropped.
Rgb Expected(const Color& color) {
    return {engine::ToByte(color.r), engine::ToByte(color.g), engine::ToByte(color.b)};
}

Rgb Pixel(const FrameImage& image, int x, int y) {
    // Four bytes per pixel, row after row: at width 160, pixel (80, 50) starts at byte (50 * 160 +
    // 80) * 4 = 32320. The range is not checked, so callers must keep x and y inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

// The limit itself still matches: at tolerance 3 each channel may differ by 3, while a difference
// of 4 in one channel is enough to fail.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(a[channel] - b[channel]) > tolerance) {
            return false;
        }
    }
    return true;
}

// Pixels inside and outside `area` (in image pixels, edges widened by `margin`) that are not
// `background`.
struct Marks {
    int inside = 0;
    int outside = 0;
};

Marks CountMarks(const FrameImage& image, const Rect& area, float margin, const Rgb& background) {
    Marks marks;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (Near(Pixel(image, x, y), background, 3)) {
                continue;
            }
            // The pixel's centre decides its side, so a pixel crossed by the widened edge counts
            // as inside only when its middle lies within.
            const Vec2 centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const bool within = centre.x >= area.x - margin && centre.x <= area.xMax() + margin &&
                                centre.y >= area.y - margin && centre.y <= area.yMax() + margin;
            ++(within ? marks.inside : marks.outside);
        }
    }
    return marks;
}

int CountNear(const FrameImage& image, const Rgb& colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            count += Near(Pixel(image, x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

// A fatal failure or a skip in SetUp keeps the test body from running, so the tests use renderer_
// and camera_ without null checks. TearDown runs even then.
class GlTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Headless, and identical with a display, so the test sees one driver everywhere.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        // The driver variable must be set before this call, because SDL reads it when its video
        // starts.
        context_ = GlContext::Create(error);
        if (!context_) {
            // CI machines install the software renderer, so there a missing context is a fault.
            if (std::getenv("CI")) {
                FAIL() << "no OpenGL context: " << error;
            }
            // Leaves SetUp at once, as FAIL does above; everything below needs the context.
            GTEST_SKIP() << "no OpenGL context: " << error;
        }
        ASSERT_NE(engine::Font::Default(), nullptr) << "the default font did not load";
        renderer_ = GlRenderer::Create(*context_, error);
        ASSERT_TRUE(renderer_) << error;
        // Projection and overlay placement depend on this size, so it is fixed before a test
        // computes positions. It is shared state, which TearDown resets for the next test.
        Screen::SetResolution(160, 100);

        GameObject* cameraObject = GameObject::Create("Camera");
        // Draw finds its camera through Camera::main(), so without the tag it would have none to
        // render.
        cameraObject->SetTag(Camera::kMainCameraTag);
        camera_ = cameraObject->AddComponent<Camera>();
        // Blue without red or green lets a test recognise red text by its red channel alone.
        camera_->backgroundColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    }
    void TearDown() override { Screen::Reset(); }

    // Creates a centred label in the world. With fontSize held at 10, characterSize alone sets the
    // size, given here as the height of a line in world units. The label shows after the caller's
    // next world_.Step() and Draw().
    TextMesh* Text(const std::string& content, const Vec3& position, float lineHeight,
                   const Color& color) {
        auto* text = GameObject::Create("Label")->AddComponent<TextMesh>();
        text->SetText(content);
        text->characterSize = lineHeight;
        text->fontSize = 10;
        text->color = color;
        text->anchor = TextAnchor::MiddleCenter;
        text->transform()->SetPosition(position);
        return text;
    }

    FrameImage Draw() {
        FrameImage image;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failed render the test goes on with whatever the image holds.
        EXPECT_TRUE(renderer_->Render(*Camera::main(), image, error)) << error;
        return image;
    }

    // The screen rectangle around the projected corners of the text's world bounds.
    Rect Projected(const TextMesh& text) const {
        const engine::Bounds bounds = text.bounds();
        // Starting from reversed extremes lets the first corner replace both, so no special case
        // is needed for it.
        Vec2 low(1e9f);
        Vec2 high(-1e9f);
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose max or min for x, y and z: corner 5 is binary 101
            // and gives max x, min y, max z. Values 0 to 7 cover the whole box.
            const Vec3 point(corner & 1 ? bounds.max().x : bounds.min().x,
                             corner & 2 ? bounds.max().y : bounds.min().y,
                             corner & 4 ? bounds.max().z : bounds.min().z);
            const Vec3 screen = camera_->WorldToScreenPoint(point);
            low = glm::min(low, Vec2(screen));
            high = glm::max(high, Vec2(screen));
        }
        return Rect{low.x, low.y, high.x - low.x, high.y - low.y};
    }

    Rgb Background() const { return Expected(camera_->backgroundColor); }

    // Members are destroyed in reverse order: the renderer goes before the context it was created
    // on, and the world goes last. Keep this order when adding members.
    testing_support::TestContext world_;
    std::unique_ptr<GlContext> context_;
    std::unique_ptr<GlRenderer> renderer_;
    Camera* camera_ = nullptr;
};

TEST_F(GlTextTest, TextDrawsInsideItsProjectedBoundsInItsColourTimesItsMaterial) {
    TextMesh* text = Text("HIT", Vec3(0.0f, 0.0f, 5.0f), 3.0f, Color(1.0f, 1.0f, 0.2f));
    engine::Material* material = engine::Material::Create();
    material->SetColor(Color(1.0f, 0.5f, 1.0f));
    text->SetSharedMaterial(material);
    world_.Step();

    const FrameImage image = Draw();
    const Rect area = Projected(*text);
    // Guards the checks below: a tiny or empty area would make the pixel counts meaningless.
    ASSERT_GT(area.width, 40.0f);
    const Marks marks = CountMarks(image, area, 1.0f, Background());
    EXPECT_GT(marks.inside, 200);
    EXPECT_EQ(marks.outside, 0);
    // Stems are several pixels wide, so some pixels are fully covered; their edges blend.
    EXPECT_GT(CountNear(image, Expected(Color(1.0f, 0.5f, 0.2f)), 3), 20);
    // The text's colour without the material would keep green at full instead of half, so a match
    // here would mean the material was not applied.
    EXPECT_EQ(CountNear(image, Expected(Color(1.0f, 1.0f, 0.2f)), 10), 0);
    // Fewer fully coloured pixels than marks means that some marks are blended edges.
    EXPECT_LT(CountNear(image, Expected(Color(1.0f, 0.5f, 0.2f)), 3), marks.inside);
    EXPECT_EQ(renderer_->stats().objects, 1);
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
}

TEST_F(GlTextTest, DifferentStringsDrawDifferentPictures) {
    TextMesh* text = Text("ABC", Vec3(0.0f, 0.0f, 5.0f), 2.0f, Color::White());
    world_.Step();
    const FrameImage first = Draw();
    text->SetText("XYZ");
    // No world step comes between SetText and this draw, so the new string has to be picked up
    // while rendering.
    const FrameImage second = Draw();
    int differing = 0;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            differing += Near(Pixel(first, x, y), Pixel(second, x, y), 8) ? 0 : 1;
        }
    }
    EXPECT_GT(differing, 50);
}

TEST_F(GlTextTest, AllVisibleTextGoesOutInOneDrawCall) {
    Text("left", Vec3(-2.0f, 0.0f, 6.0f), 1.0f, Color::White());
    Text("right", Vec3(2.0f, 0.0f, 6.0f), 1.0f, Color::Red());
    Text("top", Vec3(0.0f, 2.0f, 8.0f), 1.0f, Color::Green());
    world_.Step();
    Draw();
    EXPECT_EQ(renderer_->stats().objects, 3);
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
    // The strings have 4, 5 and 3 glyphs, 12 together, which makes 24 triangles.
    EXPECT_EQ(renderer_->stats().triangles, 2 * 12);  // two per glyph

    // Steady frames reuse the pass's buffers.
    engine::gl::FrameImage image;
    std::string error;
    // A warm-up into the same image and error string that the loop reuses, so their first growth
    // happens before counting starts. Draw() would not do here, since it makes a new image on each
    // call.
    ASSERT_TRUE(renderer_->Render(*camera_, image, error)) << error;
    testing_support::AllocationCounter allocations;
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(renderer_->Render(*camera_, image, error)) << error;
    }
    EXPECT_EQ(allocations.count(), 0u);
}

TEST_F(GlTextTest, TextTheCameraDoesNotSeeDrawsNothing) {
    // Each case hides the label in a different way, and the outcome must be the same: a plain
    // background, no draw call and no object counted.
    const struct {
        const char* name;
        void (*hide)(TextMesh&);
    } cases[] = {
        {"disabled", [](TextMesh& text) { text.SetEnabled(false); }},
        {"inactive object", [](TextMesh& text) { text.gameObject()->SetActive(false); }},
        {"layer not drawn", [](TextMesh& text) { text.gameObject()->SetLayer(5); }},
        {"behind the camera",
         [](TextMesh& text) { text.transform()->SetPosition(Vec3(0.0f, 0.0f, -5.0f)); }},
        {"empty", [](TextMesh& text) { text.SetText(""); }},
    };
    // Clears bit 5 and leaves the other layers visible, so only the case that moves its label to
    // layer 5 is affected by the mask.
    camera_->cullingMask = ~(1 << 5);
    for (const auto& c : cases) {
        TextMesh* text = Text("HIDDEN", Vec3(0.0f, 0.0f, 5.0f), 2.0f, Color::White());
        c.hide(*text);
        world_.Step();
        const FrameImage image = Draw();
        EXPECT_EQ(CountNear(image, Background(), 3), image.width * image.height) << c.name;
        EXPECT_EQ(renderer_->stats().drawCalls, 0) << c.name;
        EXPECT_EQ(renderer_->stats().objects, 0) << c.name;
        // The label is removed at once, so the next case starts with an empty scene.
        text->gameObject()->DestroyImmediate();
    }
}

TEST_F(GlTextTest, NearerBoxHidesTextBehindItButNotTextInFront) {
    GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    box->transform()->SetPosition(Vec3(0.0f, 0.0f, 5.0f));
    box->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetColor(Color::Black());
    // The front face of the cube lies at z = 4.5, half a unit before its centre at 5. Corners at
    // 0.45 rather than 0.5 keep the rectangle a little inside the face.
    const Vec3 near = camera_->WorldToScreenPoint(Vec3(-0.45f, -0.45f, 4.5f));
    const Vec3 far = camera_->WorldToScreenPoint(Vec3(0.45f, 0.45f, 4.5f));
    const Rect face{near.x, near.y, far.x - near.x, far.y - near.y};
    ASSERT_GT(face.width, 10.0f);
    const Rgb red = Expected(Color::Red());

    TextMesh* text = Text("HHH", Vec3(0.0f, 0.0f, 8.0f), 4.0f, Color::Red());
    world_.Step();
    FrameImage image = Draw();
    const auto redInsideFace = [&](const FrameImage& frame) {
        int count = 0;
        // Starting one pixel in and stopping before the truncated end leaves out pixels that the
        // rectangle's edge crosses: a range of 69.3 to 81.6 is read as 70 to 80.
        for (int y = static_cast<int>(face.y) + 1; y < static_cast<int>(face.yMax()); ++y) {
            for (int x = static_cast<int>(face.x) + 1; x < static_cast<int>(face.xMax()); ++x) {
                // The black box and the blue background both have no red, so red above 20 can only
                // come from the text.
                count += Pixel(frame, x, y)[0] > 20 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(CountNear(image, red, 3), 20) << "the text shows around the box";
    EXPECT_EQ(redInsideFace(image), 0);

    // At z = 3 the text stands before the face at 4.5, so the same pixels must now show red.
    text->transform()->SetPosition(Vec3(0.0f, 0.0f, 3.0f));
    image = Draw();
    EXPECT_GT(redInsideFace(image), 10);
}

TEST_F(GlTextTest, OverlayItemsLandOnTheirScreenPixelsInOrderOverTheScene) {
    // A box just past the near plane fills the view and is nearer than any depth the overlay's
    // quads could have, so only drawing without the depth test shows them.
    GameObject* box = engine::CreatePrimitive(engine::PrimitiveType::Cube);
    box->transform()->SetPosition(Vec3(0.0f, 0.0f, 0.85f));
    world_.Step();
    const FrameImage scene = Draw();
    const Rgb boxColour = Pixel(scene, 80, 50);
    // The later checks compare against a single box colour, which works only if the box fills the
    // whole view evenly.
    ASSERT_EQ(CountNear(scene, boxColour, 2), scene.width * scene.height);

    const Color red = Color::Red();
    const Color green = Color::Green();
    // The red square covers columns 70 to 89 and the green one 80 to 99, both on rows 40 to 59.
    // They share columns 80 to 89, where the order of the calls decides the colour.
    Overlay::DrawRect(Rect{70, 40, 20, 20}, red);
    Overlay::DrawRect(Rect{80, 40, 20, 20}, green);
    Overlay::DrawText(Vec2(10, 90), 20.0f, "Hi", Color::White());
    const FrameImage image = Draw();

    // The samples sit on the last pixel inside an edge or the first one outside it, so a shift by
    // one pixel shows up.
    EXPECT_TRUE(Near(Pixel(image, 70, 40), Expected(red), 2));
    EXPECT_TRUE(Near(Pixel(image, 79, 59), Expected(red), 2));
    EXPECT_TRUE(Near(Pixel(image, 80, 50), Expected(green), 2)) << "added later, drawn on top";
    EXPECT_TRUE(Near(Pixel(image, 99, 59), Expected(green), 2));
    EXPECT_TRUE(Near(Pixel(image, 69, 50), boxColour, 2));
    EXPECT_TRUE(Near(Pixel(image, 100, 50), boxColour, 2));
    EXPECT_TRUE(Near(Pixel(image, 85, 60), boxColour, 2));
    EXPECT_TRUE(Near(Pixel(image, 85, 39), boxColour, 2));
    EXPECT_EQ(renderer_->stats().drawCalls, 2);  // the box, then the whole overlay
    EXPECT_EQ(renderer_->stats().objects, 2);    // the box and the label

    // Measure gives a rectangle relative to the drawing position, so adding the label's position
    // (10, 90) moves it to where the text was drawn.
    Rect label = engine::Font::Default()->Measure("Hi", engine::TextStyle{20.0f});
    label.x += 10.0f;
    label.y += 90.0f;
    // The rectangles are checked above; every other mark must be the label's.
    const Marks marks = CountMarks(image, label, 1.0f, boxColour);
    EXPECT_GT(marks.inside, 20);
    // Green shows in full with 20 * 20 pixels, red only in the 10 columns green leaves free: 400 +
    // 200 = 600.
    EXPECT_EQ(marks.outside, 20 * 20 + 20 * 10);
}

TEST_F(GlTextTest, OverlayScalesIntoALetterboxedScreenAreaAndStaysInsideIt) {
    // A portrait screen shown in the middle of a landscape window, at 1.25 window pixels each.
    Screen::SetResolution(80, 160);
    std::string error;
    const auto target = engine::gl::GlFrameTarget::Create(300, 200, error);
    ASSERT_TRUE(target) << error;
    // The area is 100 by 200 for a screen of 80 by 160, a scale of 1.25 both ways, starting at x =
    // 100. Screen x = 8 therefore lands at 100 + 8 * 1.25 = 110.
    const Rect screenArea{100, 0, 100, 200};
    const Color bars(1.0f, 0.0f, 1.0f);
    world_.Step();
    Overlay::DrawRect(Rect{8, 16, 32, 40}, Color::Green());   // window 110..150, 20..70
    Overlay::DrawRect(Rect{60, 100, 100, 20}, Color::Red());  // runs off the screen's right
    Overlay::DrawText(Vec2(40, 150), 16.0f, "Hi", Color::White(), TextAnchor::UpperCenter);
    // The bars get their colour before the draw, which must leave pixels outside screenArea as
    // they are.
    target->Clear(bars);
    renderer_->Draw(*camera_, screenArea);
    const FrameImage image = target->Read();

    const Rgb green = Expected(Color::Green());
    EXPECT_TRUE(Near(Pixel(image, 111, 21), green, 2));
    EXPECT_TRUE(Near(Pixel(image, 148, 68), green, 2));
    EXPECT_TRUE(Near(Pixel(image, 108, 40), Background(), 2));
    EXPECT_TRUE(Near(Pixel(image, 152, 40), Background(), 2));
    EXPECT_TRUE(Near(Pixel(image, 130, 72), Background(), 2));
    EXPECT_TRUE(Near(Pixel(image, 198, 140), Expected(Color::Red()), 2));
    // Unclipped, the red rectangle would run from window x = 175 to 300, so this pixel would be
    // red.
    EXPECT_TRUE(Near(Pixel(image, 201, 140), Expected(bars), 2)) << "clipped at the area";

    engine::TextStyle style{16.0f * 1.25f};
    style.anchor = TextAnchor::UpperCenter;
    Rect label = engine::Font::Default()->Measure("Hi", style);
    // Screen point (40, 150) maps to window x = 100 + 40 * 1.25 = 150 and y = 150 * 1.25 = 187.5.
    // The text size above is scaled the same way, from 16 to 20.
    label.x += 150.0f;
    label.y += 187.5f;
    const Marks marks = CountMarks(image, label, 1.0f, Background());
    EXPECT_GT(marks.inside, 10);
    // Outside the label only the two rectangles and the bars differ from the background.
    int stray = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb pixel = Pixel(image, x, y);
            const bool known = Near(pixel, Background(), 3) || Near(pixel, green, 3) ||
                               Near(pixel, Expected(Color::Red()), 3) ||
                               Near(pixel, Expected(bars), 3);
            const bool inLabel = x >= label.x - 1 && x <= label.xMax() + 1 && y >= label.y - 1 &&
                                 y <= label.yMax() + 1;
            // A pixel is stray when it has none of the known flat colours and lies outside the
            // label, where blended glyph edges are allowed.
            stray += known || inLabel ? 0 : 1;
        }
    }
    EXPECT_EQ(stray, 0);
    // The area covers columns 100 to 199, so 99 and 200 are its direct neighbours; every seventh
    // row is sampled.
    for (int y = 0; y < image.height; y += 7) {
        EXPECT_TRUE(Near(Pixel(image, 99, y), Expected(bars), 2)) << y;
        EXPECT_TRUE(Near(Pixel(image, 200, y), Expected(bars), 2)) << y;
    }
}

}  // namespace
