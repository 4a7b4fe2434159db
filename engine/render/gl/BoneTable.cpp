/*
 * Packs bone matrices into a float texture, growing its storage at least twofold when the rows no
 * longer fit.
 */
#include "engine/render/gl/BoneTable.h"

#include <algorithm>

namespace engine::gl {

BoneTable::BoneTable() {
    glGenTextures(1, &id_);
}

BoneTable::~BoneTable() {
    glDeleteTextures(1, &id_);
}

void BoneTable::Upload(const std::vector<Mat4>& matrices) {
    const std::size_t used = matrices.size() * 3;
    // Rounds up to whole rows: 400 matrices take 1200 texels, hence 2 rows. An empty list still
    // gets one row.
    const int rows = std::max(1, static_cast<int>((used + kWidth - 1) / kWidth));
    texels_.resize(static_cast<std::size_t>(rows) * kWidth);
    for (std::size_t m = 0; m < matrices.size(); ++m) {
        const Mat4& matrix = matrices[m];
        for (int row = 0; row < 3; ++row) {
            // GLM indexes by column first, so a row is gathered across the four columns. Matrix
            // 341 starts at texel 1023 and runs on into the next row.
            texels_[m * 3 + static_cast<std::size_t>(row)] =
                Vec4(matrix[0][row], matrix[1][row], matrix[2][row], matrix[3][row]);
        }
    }
    glActiveTexture(kUnit);
    glBindTexture(GL_TEXTURE_2D, id_);
    if (rows > rows_) {
        rows_ = std::max(rows, rows_ * 2);
        // Float textures cannot be filtered in OpenGL ES; the shader fetches single texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, rows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, rows, GL_RGBA, GL_FLOAT, texels_.data());
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::gl
