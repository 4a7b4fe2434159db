/*
 * Turns strings and rectangles into textured quads on the CPU and draws them blended over the font
 * atlas. DrawWorld and DrawOverlay follow the same path: clear the shared vertex scratch, append
 * four vertices per quad, set the blend state, then flush everything in one indexed draw call.
 * Both fill the same scratch vectors and GPU buffers, so one must have flushed before the other
 * starts. Create builds the shader, atlas texture and vertex layout that both rely on.
 */
#include "engine/render/gl/GlTextPass.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Overlay.h"
#include "engine/render/Screen.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/ShaderProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace engine::gl {
namespace {

// Positions arrive already in world space or in Screen pixels, so the one transform is either the
// view-projection or the overlay's orthographic matrix.
constexpr const char* kVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// The atlas holds coverage in its red channel, which scales alpha only. The colour stays
// unmultiplied, as the source-alpha blend factor in BeginBlended expects.
constexpr const char* kFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Interleaved layout of the vertex buffer. The attribute pointers set in Create describe these
// fields, so a change of type or size here needs a matching change there.
struct Vertex {
    Vec3 position;
    Vec2 uv;
    std::array<std::uint8_t, 4> color;
};

std::array<std::uint8_t, 4> Bytes(const Color& color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

// Labels line up on the side they are anchored at.
TextAlignment AlignmentFor(TextAnchor anchor) {
    // Relies on anchors being numbered in rows of three, columns in the order of TextAlignment: 0,
    // 3 and 6 give alignment 0, while 5 gives 2.
    return static_cast<TextAlignment>(static_cast<int>(anchor) % 3);
}

}  // namespace

struct GlTextPass::State {
    ShaderProgram program;
    // GL ignores writes to location -1, so the transform has no effect until Create looks it up.
    GLint transform = -1;
    GLuint atlas = 0;
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::size_t vertexCapacity = 0;  // vertices the GPU buffer holds
    std::size_t quadCapacity = 0;    // quads the index buffer covers

    // Scratch kept across frames.
    std::vector<Vertex> vertices;
    std::vector<GlyphQuad> glyphs;
    // The text pointer is borrowed from DrawWorld's argument and is used only within that call;
    // the list is cleared at the start of the next one.
    struct Visible {
        float depth;
        const TextMesh* text;
    };
    std::vector<Visible> visible;

    // Four corners, counter-clockwise from the lower left.
    void AddQuad(const std::array<Vec3, 4>& corners, const GlyphQuad& glyph,
                 const std::array<std::uint8_t, 4>& color) {
        // The corner order must match the index pattern 0, 1, 2, 0, 2, 3 in Flush. The second and
        // fourth corners mix the two atlas corners, since a glyph carries only its minimum and
        // maximum.
        vertices.push_back({corners[0], glyph.uvAtMin, color});
        vertices.push_back({corners[1], Vec2(glyph.uvAtMax.x, glyph.uvAtMin.y), color});
        vertices.push_back({corners[2], glyph.uvAtMax, color});
        vertices.push_back({corners[3], Vec2(glyph.uvAtMin.x, glyph.uvAtMax.y), color});
    }

    // The gathered quads in one draw call; counts it and its triangles.
    void Flush(RenderStats& stats) {
        // Vertices are added only by AddQuad, four at a time, so the division is exact. The
        // scratch is not cleared here; each pass clears it before gathering.
        const std::size_t quads = vertices.size() / 4;
        if (quads == 0) {
            return;
        }
        // Bound before the index upload because the element buffer binding belongs to the vertex
        // array.
        glBindVertexArray(vao);
        if (quads > quadCapacity) {
            // Growing to at least double keeps reallocations rare: with room for 100 quads, 101
            // give 200 and 250 give 250. The indices depend only on the quad's number, so they are
            // rewritten only on growth.
            quadCapacity = std::max(quads, quadCapacity * 2);
            std::vector<GLuint> indices;
            indices.reserve(quadCapacity * 6);
            for (GLuint quad = 0; quad < quadCapacity; ++quad) {
                const GLuint first = quad * 4;
                // Two triangles share the diagonal from corner 0 to corner 2: quad 2 starts at
                // vertex 8 and yields 8, 9, 10 and 8, 10, 11.
                for (const GLuint corner : {0u, 1u, 2u, 0u, 2u, 3u}) {
                    indices.push_back(first + corner);
                }
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                         GL_STATIC_DRAW);
        }
        // Unlike the element buffer, this binding is not vertex array state and must be made
        // explicitly for the uploads below.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (vertices.size() > vertexCapacity) {
            vertexCapacity = std::max(vertices.size(), vertexCapacity * 2);
        }
        // Orphaning the old storage lets the driver keep drawing from it while this fills.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(Vertex)),
                     nullptr, GL_STREAM_DRAW);
        // Only the used front of the buffer is filled; the draw's indices never reach past it.
        glBufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(quads * 2);
    }

    // Sets the state common to both passes. The depth test and depth writes are left to the
    // caller, as is turning blending off afterwards.
    void BeginBlended(const Mat4& transformMatrix) const {
        glUseProgram(program.id());
        glUniformMatrix4fv(transform, 1, GL_FALSE, glm::value_ptr(transformMatrix));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        // For alpha, a half-covered glyph over an opaque pixel gives 0.5 + 1 × 0.5 = 1; with
        // source alpha as the source factor it would drop to 0.75.
        glEnable(GL_BLEND);
        // Destination alpha accumulates coverage, so a read-back frame stays opaque where drawn.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Text reads mirrored from behind rather than vanishing.
        glDisable(GL_CULL_FACE);
    }
};

GlTextPass::GlTextPass(const Font& font) : font_(font), state_(std::make_unique<State>()) {}

std::unique_ptr<GlTextPass> GlTextPass::Create(const Font& font, std::string& error) {
    std::unique_ptr<GlTextPass> pass(new GlTextPass(font));
    State& s = *pass->state_;
    if (!s.program.Build("", kVertexBody, kFragmentBody, error)) {
        // On this path the pass is destroyed with its buffer and texture names still 0, which the
        // GL delete calls ignore.
        error = "text shader: " + error;
        return nullptr;
    }
    s.transform = s.program.Uniform("uTransform");
    glUseProgram(s.program.id());
    // The program keeps its uniform values, so pointing the sampler at texture unit 0 once is
    // enough. BeginBlended binds the atlas to that same unit.
    glUniform1i(s.program.Uniform("uAtlas"), 0);
    glUseProgram(0);

    glGenTextures(1, &s.atlas);
    glBindTexture(GL_TEXTURE_2D, s.atlas);
    // Rows are one byte per pixel without padding. Under GL's default alignment of 4, an atlas 130
    // pixels wide would be read as 132 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth(), font.atlasHeight(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.atlas().data());
    // Mipmaps keep distant world text from shimmering; the atlas pads glyphs for the first levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vertexBuffer);
    glGenBuffers(1, &s.indexBuffer);
    // The vertex array records the attributes, their source buffer and the element buffer, so
    // Flush needs only to bind it. Reallocating storage later keeps the buffer names and thus this
    // setup valid.
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalized, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return pass;
}

GlTextPass::~GlTextPass() {
    glDeleteBuffers(1, &state_->vertexBuffer);
    glDeleteBuffers(1, &state_->indexBuffer);
    glDeleteVertexArrays(1, &state_->vao);
    glDeleteTextures(1, &state_->atlas);
}

void GlTextPass::DrawWorld(const std::vector<const TextMesh*>& texts, const Camera& camera,
                           const Mat4& viewProjection, RenderStats& stats) {
    State& s = *state_;
    const Camera::Frustum frustum = camera.FrustumPlanes();
    const Vec3 eye = camera.transform()->position();
    const Vec3 forward = camera.transform()->forward();
    s.visible.clear();
    for (const TextMesh* text : texts) {
        // Skipped texts are also left out of the object count.
        if (text->text().empty()) {
            continue;
        }
        const Bounds bounds = text->bounds();
        if (Camera::IsVisible(bounds, frustum)) {
            // Depth is measured along the view direction, not as straight distance: a centre 4
            // units ahead and 3 to the side sorts at 4, not 5. Whole labels are ordered by it, not
            // single glyphs.
            s.visible.push_back({glm::dot(bounds.center - eye, forward), text});
        }
    }
    // Blended glyphs that overlap must go far to near to mix right.
    std::sort(s.visible.begin(), s.visible.end(),
              [](const State::Visible& a, const State::Visible& b) { return a.depth > b.depth; });

    s.vertices.clear();
    for (const State::Visible& entry : s.visible) {
        const TextMesh& text = *entry.text;
        Color color = text.color;
        if (const Material* material = text.sharedMaterial()) {
            color = color * material->color();
        }
        const std::array<std::uint8_t, 4> bytes = Bytes(color);
        s.glyphs.clear();
        font_.Layout(text.text(), text.style(), s.glyphs);
        const Mat4& model = text.transform()->localToWorldMatrix();
        // Glyphs lie in the object's local plane z = 0, so its translation and scaled x and y axes
        // are enough to place them; with an x scale of 3, a glyph at x = 2 lands 6 units along.
        const Vec3 origin(model[3]);
        const Vec3 right(model[0]);
        const Vec3 up(model[1]);
        for (const GlyphQuad& glyph : s.glyphs) {
            const auto at = [&](float x, float y) { return origin + right * x + up * y; };
            s.AddQuad({at(glyph.min.x, glyph.min.y), at(glyph.max.x, glyph.min.y),
                       at(glyph.max.x, glyph.max.y), at(glyph.min.x, glyph.max.y)},
                      glyph, bytes);
        }
        ++stats.objects;
    }
    if (s.vertices.empty()) {
        return;
    }
    s.BeginBlended(viewProjection);
    // Nearer opaque surfaces hide the text, but with writes off the transparent parts of a glyph's
    // quad cannot hide what is drawn after it.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    s.Flush(stats);
    // Depth writes must come back on, since the mask also blocks clearing the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlTextPass::DrawOverlay(const Overlay& overlay, const Rect& screenArea, RenderStats& stats) {
    State& s = *state_;
    s.vertices.clear();
    // Both atlas corners are the same solid point, so rectangles get even coverage and share the
    // draw call with labels, which keeps the items in order. The zero positions are not read by
    // AddQuad.
    const GlyphQuad solid{Vec2(0.0f), Vec2(0.0f), font_.solidUv(), font_.solidUv()};
    for (const Overlay::Item& item : overlay.items()) {
        const std::array<std::uint8_t, 4> bytes = Bytes(item.color);
        if (item.kind == Overlay::Item::Kind::Rect) {
            const Rect& r = item.rect;
            s.AddQuad({Vec3(r.x, r.y, 0.0f), Vec3(r.xMax(), r.y, 0.0f),
                       Vec3(r.xMax(), r.yMax(), 0.0f), Vec3(r.x, r.yMax(), 0.0f)},
                      solid, bytes);
            continue;
        }
        s.glyphs.clear();
        const TextStyle style{item.textHeight, item.anchor, AlignmentFor(item.anchor), 1.0f};
        font_.Layout(item.text, style, s.glyphs);
        // A label uses only its rectangle's x and y, as the anchor point; glyph offsets are added
        // to it, so an offset of -10 from x = 100 starts at 90.
        const Vec2 at(item.rect.x, item.rect.y);
        for (const GlyphQuad& glyph : s.glyphs) {
            const Vec2 low = at + glyph.min;
            const Vec2 high = at + glyph.max;
            s.AddQuad({Vec3(low.x, low.y, 0.0f), Vec3(high.x, low.y, 0.0f),
                       Vec3(high.x, high.y, 0.0f), Vec3(low.x, high.y, 0.0f)},
                      glyph, bytes);
        }
        ++stats.objects;
    }
    if (s.vertices.empty()) {
        return;
    }
    const auto x = static_cast<GLint>(screenArea.x);
    const auto y = static_cast<GLint>(screenArea.y);
    const auto width = static_cast<GLsizei>(screenArea.width);
    const auto height = static_cast<GLsizei>(screenArea.height);
    glViewport(x, y, width, height);
    // Nothing here turns the scissor test off again; GlWindow::BeginFrame does so before it clears
    // the whole window.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
    // Maps Screen pixels with the origin at the lower left, so x = 400 on a Screen 800 wide falls
    // in the middle of the area at any window size.
    s.BeginBlended(glm::ortho(0.0f, static_cast<float>(Screen::width()), 0.0f,
                              static_cast<float>(Screen::height())));
    // Items cover each other purely in list order. With the test disabled GL writes no depth
    // either, so the mask needs no change.
    glDisable(GL_DEPTH_TEST);
    s.Flush(stats);
    glDisable(GL_BLEND);
}

}  // namespace engine::gl
