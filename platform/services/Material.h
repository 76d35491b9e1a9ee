#pragma once
// A material: a shader plus the values of its properties, override tags, a render queue and
// enabled keywords.
//
// Made from a shader (Material(shaderRef)) or as a full copy of another material
// (AssetStore::Copy(material)): the copy has the same shader, values, tags, queue and keywords
// and is independent of its source from then on. Materials are assets; whoever makes one
// destroys it.
//
// Properties: the shader declares which properties a material has (HasProperty). Reading a
// declared property that was never set gives the shader's default; reading one that is not
// declared gives the value set on this material, or zero / clear / missing. Setting a property
// the shader does not declare keeps the value (it may matter after a shader swap) but HasProperty
// stays false. Float and integer values read back as each other (an integer property set with a
// float is truncated toward zero); other types read as zero of the asked type.
//
// CopyPropertiesFrom(other) copies everything but the shader: the other material's property
// values (each property its shader declares, at its current value or default, and every value
// set on it), its override tags, render queue and keywords. The values replace this material's
// own. This material keeps its shader as it is, so HasProperty still answers by that shader.
//
// SetShader(shader) keeps the values that were set; properties of the new shader that were never
// set read its defaults.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/services/Shader.h"
#include "platform/services/Texture2D.h"

namespace platform {

class Material : public Asset {
  public:
    // Render queue value meaning "the shader's queue".
    static constexpr int kShaderQueue = -1;

    explicit Material(Ref<Shader> shader);
    Material(const Material& other) = default;

    Ref<Shader> GetShader() const { return shader_; }
    void SetShader(Ref<Shader> shader) { shader_ = shader; }

    bool HasProperty(std::string_view name) const;

    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    int GetInt(std::string_view name) const;
    void SetInt(std::string_view name, int value);
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color value);
    Vector4 GetVector(std::string_view name) const;
    void SetVector(std::string_view name, Vector4 value);
    Ref<Texture2D> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, Ref<Texture2D> texture);

    // The shader's main texture property ("_MainTex" when the shader names none).
    Ref<Texture2D> MainTexture() const;
    void SetMainTexture(Ref<Texture2D> texture);
    Color GetMainColor() const;

    // Override tags take precedence over the shader's tags of the same name.
    void SetOverrideTag(std::string_view tag, std::string_view value);
    // The override tag, else the shader's tag, else the empty text.
    std::string GetTag(std::string_view tag) const;

    // The queue set on the material, or the shader's when none was set (kShaderQueue).
    int RenderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue < kShaderQueue ? kShaderQueue : queue; }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    std::vector<std::string> Keywords() const;

    void CopyPropertiesFrom(const Material& other);

  private:
    // The stored value, else the shader's default, else nullptr.
    const ShaderPropertyValue* Lookup(std::string_view name) const;
    void Store(std::string_view name, ShaderPropertyValue value);
    std::string MainTextureName() const;

    Ref<Shader> shader_;
    std::map<std::string, ShaderPropertyValue, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> overrideTags_;
    std::set<std::string, std::less<>> keywords_;
    int renderQueue_ = kShaderQueue;
};

}  // namespace platform
