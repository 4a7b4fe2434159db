/*
 * Creates and copies materials and stores their properties in separate maps for colours, textures
 * and floats, keyed by name. Reading an unset property gives a default and adds no entry.
 */
#include "engine/render/Material.h"

#include "engine/render/Texture.h"

namespace engine {

Material* Material::Create(const Shader* shader) {
    auto* material = DataAssets::Create<Material>();
    material->SetShader(shader);
    // Must follow SetShader, because the name is read from the shader the material now holds.
    material->SetName(material->shader()->name());
    material->SetColor(Color::White());
    return material;
}

Material* Material::CreateCopy(const Material& source) {
    // Members are copied one by one, so a new Material member needs a line here as well. Textures
    // are shared through their references, not duplicated.
    auto* copy = DataAssets::Create<Material>();
    copy->SetName(source.name());
    copy->shader_ = source.shader_;
    copy->hideFlags_ = source.hideFlags_;
    copy->colors_ = source.colors_;
    copy->textures_ = source.textures_;
    copy->floats_ = source.floats_;
    copy->mainTextureScale_ = source.mainTextureScale_;
    copy->mainTextureOffset_ = source.mainTextureOffset_;
    return copy;
}

Color Material::GetColor(std::string_view property) const {
    // An unset colour reads as white, just like one set to white; HasColor tells them apart.
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view property, const Color& color) {
    auto it = colors_.find(property);
    if (it == colors_.end()) {
        // The key string is built only when the property is first set; later calls overwrite the
        // value in place.
        colors_.emplace(std::string(property), color);
    } else {
        it->second = color;
    }
}

bool Material::HasColor(std::string_view property) const {
    return colors_.find(property) != colors_.end();
}

Texture* Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.get();
}

void Material::SetTexture(std::string_view property, Texture* texture) {
    auto it = textures_.find(property);
    if (it == textures_.end()) {
        textures_.emplace(std::string(property), Ref<Texture>(texture));
    } else {
        it->second = Ref<Texture>(texture);
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    floats_.insert_or_assign(std::string(property), value);
}

}  // namespace engine
