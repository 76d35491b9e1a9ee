/*
 * Describes shaders as plain data and keeps the per-world table that maps names to them.
 * Shader::Find goes through the current world to its ShaderRegistry, whose constructor fills in
 * the built-in entries. The table holds references, so an entry can outlast its shader; lookups
 * treat such an entry as unknown.
 */
#include "platform/services/Shader.h"

#include <utility>

#include "platform/services/Texture2D.h"

namespace platform {

Shader::Shader(std::string name, std::vector<ShaderProperty> properties,
               std::map<std::string, std::string> tags, int renderQueue,
               std::string mainTextureProperty)
    : properties_(std::move(properties)),
      tags_(std::move(tags)),
      renderQueue_(renderQueue),
      mainTextureProperty_(std::move(mainTextureProperty)) {
    SetName(std::move(name));
}

Ref<Shader> Shader::Find(std::string_view name) {
    World* world = World::Current();
    if (!world) return {};
    return world->GetSystem<ShaderRegistry>().Find(name);
}

// The first match wins if a name was declared twice. The pointer refers into this shader's own
// list and is valid only as long as the shader.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const auto& p : properties_)
        if (p.name == name) return &p;
    return nullptr;
}

// Returns a copy; an absent tag and one set to empty text look the same.
std::string Shader::GetTag(std::string_view tag) const {
    auto it = tags_.find(std::string(tag));
    return it != tags_.end() ? it->second : std::string();
}

namespace {

// Nothing checks that type and value agree. The literal picks the stored alternative, 0.0f a float
// and 1 an int, so a Float property needs the f suffix.
ShaderProperty Prop(std::string name, ShaderPropertyType type, ShaderPropertyValue value) {
    return ShaderProperty{std::move(name), type, std::move(value)};
}

}  // namespace

ShaderRegistry::ShaderRegistry(World& /*world*/) {
    using T = ShaderPropertyType;
    // The pipeline's unlit shader starts opaque; a material switches it to transparent through
    // its surface properties, tags, queue and keywords.
    Register(AssetStore::Create<Shader>(
        std::string(kPipelineUnlit),
        std::vector<ShaderProperty>{
            Prop("_BaseMap", T::Texture, Ref<Texture2D>()),
            Prop("_BaseColor", T::Color, Color::White()),
            Prop("_Cutoff", T::Float, 0.5f),
            Prop("_Surface", T::Float, 0.0f),  // 0 opaque, 1 transparent
            Prop("_Blend", T::Float, 0.0f),    // 0 alpha, 1 premultiplied, 2 additive, 3 multiply
            Prop("_SrcBlend", T::Int, 1),      // blend factor numbering: 1 one, 5 src alpha
            Prop("_DstBlend", T::Int, 0),      // 0 zero, 10 one minus src alpha
            Prop("_ZWrite", T::Int, 1),
            Prop("_Cull", T::Int, 2),
        },
        std::map<std::string, std::string>{{"RenderType", "Opaque"}}, Shader::kGeometryQueue,
        "_BaseMap"));
    // Both shaders share one declaration and differ only in name; they are transparent from the
    // start, in tags and in queue.
    for (const char* name : {"Sprites/Default", "Unlit/Transparent"}) {
        Register(
            AssetStore::Create<Shader>(name,
                                       std::vector<ShaderProperty>{
                                           Prop("_MainTex", T::Texture, Ref<Texture2D>()),
                                           Prop("_Color", T::Color, Color::White()),
                                       },
                                       std::map<std::string, std::string>{
                                           {"RenderType", "Transparent"}, {"Queue", "Transparent"}},
                                       Shader::kTransparentQueue, "_MainTex"));
    }
}

Ref<Shader> ShaderRegistry::Find(std::string_view name) const {
    auto it = shaders_.find(name);
    if (it == shaders_.end() || !it->second) return {};
    return it->second;
}

// A missing reference is ignored. The key is the name at this moment, so renaming the shader later
// does not move its entry.
void ShaderRegistry::Register(Ref<Shader> shader) {
    Shader* s = shader.Get();
    if (!s) return;
    shaders_.insert_or_assign(s->Name(), shader);
}

// True means that the name had an entry, even one whose shader was already destroyed.
bool ShaderRegistry::Remove(std::string_view name) {
    auto it = shaders_.find(name);
    if (it == shaders_.end()) return false;
    shaders_.erase(it);
    return true;
}

// Names come out in the map's sorted order, without those of destroyed shaders.
std::vector<std::string> ShaderRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, shader] : shaders_)
        if (shader) out.push_back(name);
    return out;
}

}  // namespace platform
