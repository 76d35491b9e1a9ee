/*
 * Lays a material's own values over the defaults of its shader. A read takes the material's value
 * first, then the shader's default, then a neutral value of the type asked for; tags and the
 * render queue fall back in a similar way. Writes touch only the material, never the shader, and
 * accept names the shader does not declare. The shader may be absent, so each use checks the
 * reference first.
 */
#include "platform/services/Material.h"

#include <cmath>
#include <limits>
#include <utility>

namespace platform {
namespace {

// Float to int the way a renderer reads a float slot as an integer: truncated, NaN as 0,
// clamped to the int range.
int ToInt(float f) {
    // NaN must go first, as it would pass both range checks and reach the cast, which is undefined
    // for it.
    if (std::isnan(f)) return 0;
    // This is the largest float below 2^31, so it and everything above give the int maximum, and
    // the cast sees only values that fit.
    if (f >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

}  // namespace

Material::Material(Ref<Shader> shader) : shader_(shader) {
    if (Shader* s = shader.Get()) SetName(s->Name());
}

// The material's entry wins whatever type it holds: a texture stored under a colour's name hides
// the shader's default, and GetColor then gives clear. The pointer refers to stored data, so read
// it before the material or shader changes.
const ShaderPropertyValue* Material::Lookup(std::string_view name) const {
    auto it = values_.find(name);
    if (it != values_.end()) return &it->second;
    if (Shader* s = shader_.Get())
        if (const ShaderProperty* p = s->FindProperty(name)) return &p->defaultValue;
    return nullptr;
}

void Material::Store(std::string_view name, ShaderPropertyValue value) {
    auto it = values_.find(name);
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(name), std::move(value));
}

// Asks the shader only: a value set under an undeclared name can be read back, yet this gives
// false for it.
bool Material::HasProperty(std::string_view name) const {
    Shader* s = shader_.Get();
    return s && s->HasProperty(name);
}

float Material::GetFloat(std::string_view name) const {
    const ShaderPropertyValue* v = Lookup(name);
    if (!v) return 0.0f;
    if (auto* f = std::get_if<float>(v)) return *f;
    if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
    return 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
    Store(name, value);
}

int Material::GetInt(std::string_view name) const {
    const ShaderPropertyValue* v = Lookup(name);
    if (!v) return 0;
    if (auto* i = std::get_if<int>(v)) return *i;
    // Truncation goes toward zero: 2.9 reads as 2 and -2.9 as -2.
    if (auto* f = std::get_if<float>(v)) return ToInt(*f);
    return 0;
}

void Material::SetInt(std::string_view name, int value) {
    // The stored type follows the setter, so this turns a float entry into an int one; GetFloat
    // converts it back on reading.
    Store(name, value);
}

Color Material::GetColor(std::string_view name) const {
    const ShaderPropertyValue* v = Lookup(name);
    if (auto* c = v ? std::get_if<Color>(v) : nullptr) return *c;
    // Colours and vectors stand in for each other component by component, x to r through w to a; a
    // plain number does not convert.
    if (auto* q = v ? std::get_if<Vector4>(v) : nullptr) return Color{q->x, q->y, q->z, q->w};
    return Color::Clear();
}

void Material::SetColor(std::string_view name, Color value) {
    Store(name, value);
}

Vector4 Material::GetVector(std::string_view name) const {
    const ShaderPropertyValue* v = Lookup(name);
    if (auto* q = v ? std::get_if<Vector4>(v) : nullptr) return *q;
    if (auto* c = v ? std::get_if<Color>(v) : nullptr) return Vector4{c->r, c->g, c->b, c->a};
    return {};
}

void Material::SetVector(std::string_view name, Vector4 value) {
    Store(name, value);
}

Ref<Texture2D> Material::GetTexture(std::string_view name) const {
    const ShaderPropertyValue* v = Lookup(name);
    if (auto* t = v ? std::get_if<Ref<Texture2D>>(v) : nullptr) return *t;
    return {};
}

void Material::SetTexture(std::string_view name, Ref<Texture2D> texture) {
    Store(name, texture);
}

// MainTexture and SetMainTexture both take the name from here, so they reach the same slot.
std::string Material::MainTextureName() const {
    Shader* s = shader_.Get();
    if (s && !s->MainTextureProperty().empty()) return s->MainTextureProperty();
    return "_MainTex";
}

Ref<Texture2D> Material::MainTexture() const {
    return GetTexture(MainTextureName());
}

void Material::SetMainTexture(Ref<Texture2D> texture) {
    SetTexture(MainTextureName(), texture);
}

Color Material::GetMainColor() const {
    Shader* s = shader_.Get();
    // The shader's declaration decides, so a "_BaseColor" stored on the material alone is not
    // used.
    if (s && s->HasProperty("_BaseColor")) return GetColor("_BaseColor");
    return GetColor("_Color");
}

void Material::SetOverrideTag(std::string_view tag, std::string_view value) {
    overrideTags_.insert_or_assign(std::string(tag), std::string(value));
}

std::string Material::GetTag(std::string_view tag) const {
    auto it = overrideTags_.find(tag);
    // An override with an empty value still counts and keeps the shader's tag hidden.
    if (it != overrideTags_.end()) return it->second;
    if (Shader* s = shader_.Get()) return s->GetTag(tag);
    return {};
}

int Material::RenderQueue() const {
    // kShaderQueue marks that the material sets no queue of its own.
    if (renderQueue_ != kShaderQueue) return renderQueue_;
    Shader* s = shader_.Get();
    return s ? s->RenderQueue() : Shader::kGeometryQueue;
}

void Material::EnableKeyword(std::string_view keyword) {
    keywords_.emplace(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return keywords_.find(keyword) != keywords_.end();
}

std::vector<std::string> Material::Keywords() const {
    return {keywords_.begin(), keywords_.end()};
}

void Material::CopyPropertiesFrom(const Material& other) {
    // Without this, a self-copy would turn the shader's defaults into values of the material's
    // own.
    if (&other == this) return;
    std::map<std::string, ShaderPropertyValue, std::less<>> values = other.values_;
    // The other shader's defaults are written out as values, because this material keeps its own
    // shader, whose defaults may differ. emplace leaves existing entries alone, so values set on
    // the other material win over its defaults.
    if (Shader* s = other.shader_.Get())
        for (const ShaderProperty& p : s->Properties()) values.emplace(p.name, p.defaultValue);
    // Replaces the whole set: values held here before are lost, even those the other material has
    // no entry for.
    values_ = std::move(values);
    overrideTags_ = other.overrideTags_;
    keywords_ = other.keywords_;
    renderQueue_ = other.renderQueue_;
}

}  // namespace platform
