#pragma once
// Shaders and the world's shader registry.
//
// A shader is an asset with a name, the properties it declares (name, type, default value), its
// tags (such as "RenderType"), the render queue its materials use unless they set their own, and
// the name of its main texture property (empty when it has none). Shaders render nothing here;
// they define which properties a material has.
//
// Shader::Find(name) looks the name up in the registry of the current world and gives a missing
// reference when the name is not registered there (or there is no world). Which names exist is a
// setting of each world: its ShaderRegistry (world.GetSystem<ShaderRegistry>()) starts with
//   ShaderRegistry::kPipelineUnlit  the render pipeline's unlit shader, with a surface type
//                                   ("_Surface", "_Blend", "_SrcBlend", "_DstBlend", "_ZWrite")
//   "Sprites/Default"               alpha-blended sprite shader
//   "Unlit/Transparent"             alpha-blended unlit shader
// and a test or scene may Register more or Remove any. Removing a name does not destroy the
// shader: materials made from it keep it. The registry's shaders are assets; the world's tear-down
// destroys them with every other asset.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace platform {

class Texture2D;

// A four-component vector, the value of a vector property.
struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr bool operator==(const Vector4&) const = default;
};

enum class ShaderPropertyType { Float, Int, Color, Vector, Texture };

// The value of a material property. Textures are held by reference: a material never owns one.
using ShaderPropertyValue = std::variant<float, int, Color, Vector4, Ref<Texture2D>>;

struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    ShaderPropertyValue defaultValue = 0.0f;
};

class Shader : public Asset {
  public:
    // Render queues of opaque and of transparent geometry.
    static constexpr int kGeometryQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    explicit Shader(std::string name, std::vector<ShaderProperty> properties = {},
                    std::map<std::string, std::string> tags = {}, int renderQueue = kGeometryQueue,
                    std::string mainTextureProperty = {});

    // The shader registered under `name` in the current world, or a missing reference.
    static Ref<Shader> Find(std::string_view name);

    const std::vector<ShaderProperty>& Properties() const { return properties_; }
    // The declared property of that name, or nullptr.
    const ShaderProperty* FindProperty(std::string_view name) const;
    bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }
    // The tag's value, or the empty text.
    std::string GetTag(std::string_view tag) const;
    int RenderQueue() const { return renderQueue_; }
    const std::string& MainTextureProperty() const { return mainTextureProperty_; }

  private:
    std::vector<ShaderProperty> properties_;
    std::map<std::string, std::string> tags_;
    int renderQueue_;
    std::string mainTextureProperty_;
};

class ShaderRegistry : public WorldSystem {
  public:
    // This platform's name for the render pipeline's unlit shader.
    static constexpr std::string_view kPipelineUnlit = "RenderPipeline/Unlit";

    explicit ShaderRegistry(World& world);

    // The shader under `name`, or a missing reference (also when that shader was destroyed).
    Ref<Shader> Find(std::string_view name) const;
    // Registers `shader` under its own name, replacing a shader of the same name.
    void Register(Ref<Shader> shader);
    // Makes a name unknown; false when it was not registered.
    bool Remove(std::string_view name);
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, Ref<Shader>, std::less<>> shaders_;
};

}  // namespace platform
