#pragma once

#include "engine/math/Math.h"

#include <epoxy/gl.h>

#include <vector>

namespace engine::gl {

// The frame's bone matrices as a float texture that skinned vertex shaders fetch from: three
// texels per matrix (its top three rows), kWidth texels per row, filled row after row. A texture
// rather than a uniform array, so that the bones of every instance of an instanced call fit,
// whatever their number, within what OpenGL ES 3.0 and WebGL 2 guarantee (2048 rows: 699,050
// bones). The storage only grows, so a steady scene reallocates nothing after its first frames.
class BoneTable {
public:
    static constexpr int kWidth = 1024;
    // The texture unit the table stays bound to; no other pass uses it.
    static constexpr GLenum kUnit = GL_TEXTURE2;
    static constexpr GLint kUnitIndex = 2;

    BoneTable();
    ~BoneTable();
    BoneTable(const BoneTable&) = delete;
    BoneTable& operator=(const BoneTable&) = delete;

    // Replaces the contents with `matrices` and binds the table to kUnit; leaves unit 0 active.
    void Upload(const std::vector<Mat4>& matrices);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    int rows_ = 0;
    std::vector<Vec4> texels_;
};

}  // namespace engine::gl
