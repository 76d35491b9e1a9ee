/*
 * Checks how a material combines its own values with those its shader declares, and what survives
 * copying, shader swaps and removal of a shader's name. A read gives the value set on the
 * material, else the shader's default, else zero. Whether a property exists is answered by the
 * current shader alone, so a stored value can be readable and yet not count as a property. Copying
 * a whole material takes the shader along, while copying properties does not, so a full switch
 * needs the shader set as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/services/Material.h"
#include "platform/services/Shader.h"
#include "platform/services/Texture2D.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class Materials : public testing_support::WorldTest {
  protected:
    // Base classes are constructed before members, so the fixture's world is already there when
    // these lookups run.
    Ref<Shader> unlit = Shader::Find(ShaderRegistry::kPipelineUnlit);
    Ref<Shader> sprite = Shader::Find("Sprites/Default");

    // The pipeline's unlit material switched to a transparent surface.
    Material& TransparentUnlit() {
        // Each call makes a new material, so a test may change the result without touching another
        // one.
        Material& m = AssetStore::Create<Material>(unlit);
        m.SetFloat("_Surface", 1);
        m.SetOverrideTag("RenderType", "Transparent");
        m.SetInt("_SrcBlend", 5);
        m.SetRenderQueue(3000);
        m.EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
        return m;
    }
};

TEST_F(Materials, RegistryStartsWithThreeShadersAndAWorldMayRemoveOne) {
    for (std::string_view name :
         {ShaderRegistry::kPipelineUnlit, std::string_view("Sprites/Default"),
          std::string_view("Unlit/Transparent")}) {
        Ref<Shader> s = Shader::Find(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->Name(), name);
    }
    EXPECT_FALSE(Shader::Find("No/Such"));
    EXPECT_TRUE(unlit->HasProperty("_Surface"));
    EXPECT_FALSE(sprite->HasProperty("_Surface"));

    Material& made = AssetStore::Create<Material>(unlit);
    // The first removal reports true and the second, further down, false because the name is
    // already gone.
    EXPECT_TRUE(world.GetSystem<ShaderRegistry>().Remove(ShaderRegistry::kPipelineUnlit));
    EXPECT_FALSE(Shader::Find(ShaderRegistry::kPipelineUnlit));
    EXPECT_TRUE(made.GetShader()) << "a material keeps a shader whose name was removed";
    EXPECT_FALSE(world.GetSystem<ShaderRegistry>().Remove(ShaderRegistry::kPipelineUnlit));
}

TEST_F(Materials, ReadsDefaultsOfDeclaredPropertiesAndKeepsOthers) {
    Material& m = AssetStore::Create<Material>(unlit);
    EXPECT_EQ(m.GetFloat("_Surface"), 0.0f);
    EXPECT_EQ(m.GetInt("_ZWrite"), 1);
    EXPECT_EQ(m.GetTag("RenderType"), "Opaque");
    EXPECT_EQ(m.RenderQueue(), Shader::kGeometryQueue);

    m.SetInt("_Surface", 1);  // integer into a float property reads back either way
    EXPECT_EQ(m.GetFloat("_Surface"), 1.0f);
    // Reading a float as an integer cuts the fraction off: 2.9 gives 2, not 3.
    m.SetFloat("_ZWrite", 2.9f);
    EXPECT_EQ(m.GetInt("_ZWrite"), 2);

    // A name the shader does not declare is still stored and read back; a name never set reads as
    // zero or as an unset texture.
    m.SetFloat("_NotDeclared", 4);
    EXPECT_FALSE(m.HasProperty("_NotDeclared"));
    EXPECT_EQ(m.GetFloat("_NotDeclared"), 4.0f);
    EXPECT_EQ(m.GetFloat("_NeverSet"), 0.0f);
    EXPECT_FALSE(m.GetTexture("_NeverSet").IsSet());
    EXPECT_EQ(m.GetColor("_Surface"), Color::Clear()) << "another type reads as zero";
}

TEST_F(Materials, MainTextureIsTheShadersMainTextureProperty) {
    Texture2D& tex = AssetStore::Create<Texture2D>(2, 2);
    Material& u = AssetStore::Create<Material>(unlit);
    Material& s = AssetStore::Create<Material>(sprite);
    // The same call lands in a different property for each shader: `_BaseMap` for the unlit one,
    // `_MainTex` for the sprite one.
    u.SetMainTexture(tex);
    s.SetMainTexture(tex);
    EXPECT_EQ(u.GetTexture("_BaseMap"), Ref<Texture2D>(tex));
    EXPECT_EQ(s.GetTexture("_MainTex"), Ref<Texture2D>(tex));
    EXPECT_EQ(u.MainTexture(), Ref<Texture2D>(tex));
    platform::Destroy(Ref<Object>(&tex));
    // The reference is checked after a frame, so the test does not demand that the texture vanish
    // within the destroy call.
    world.Step(0.01f);
    EXPECT_FALSE(u.MainTexture()) << "a material never owns its texture";
}

TEST_F(Materials, ACopyIsIndependentOfItsSource) {
    Material& source = TransparentUnlit();
    Material& copy = AssetStore::Copy(source);
    EXPECT_EQ(copy.GetShader(), source.GetShader());
    EXPECT_EQ(copy.GetFloat("_Surface"), 1.0f);
    EXPECT_EQ(copy.GetTag("RenderType"), "Transparent");
    EXPECT_EQ(copy.RenderQueue(), 3000);
    EXPECT_TRUE(copy.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));

    // Every kind of state is changed on the source: value, shader, queue, keyword and tag.
    // Anything the two still shared would show up in the copy.
    source.SetFloat("_Surface", 0);
    source.SetShader(sprite);
    source.SetRenderQueue(Material::kShaderQueue);
    source.DisableKeyword("_SURFACE_TYPE_TRANSPARENT");
    source.SetOverrideTag("RenderType", "Opaque");
    EXPECT_EQ(copy.GetShader(), unlit);
    EXPECT_EQ(copy.GetFloat("_Surface"), 1.0f);
    EXPECT_EQ(copy.RenderQueue(), 3000);
    EXPECT_TRUE(copy.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
    EXPECT_EQ(copy.GetTag("RenderType"), "Transparent");

    // The other direction: writing to the copy must leave the source at the 5 it was built with.
    copy.SetInt("_SrcBlend", 1);
    EXPECT_EQ(source.GetInt("_SrcBlend"), 5);
}

TEST_F(Materials, CopyingPropertiesTakesTheValuesAndLeavesTheShaderAsItIs) {
    Material& alternate = TransparentUnlit();
    Material& target = AssetStore::Create<Material>(sprite);
    // The alternate is never given a `_Color`, so this red can only disappear if the copy clears
    // the target's old values first.
    target.SetColor("_Color", Color::Red());

    target.CopyPropertiesFrom(alternate);
    EXPECT_EQ(target.GetShader(), sprite);
    EXPECT_FALSE(target.HasProperty("_Surface")) << "has-property answers by the own shader";
    EXPECT_EQ(target.GetFloat("_Surface"), 1.0f) << "the value came along regardless";
    EXPECT_EQ(target.GetColor("_Color"), Color::White()) << "replaced, not merged";
    EXPECT_EQ(target.GetInt("_ZWrite"), 1) << "the source's defaults come along too";
    EXPECT_EQ(target.RenderQueue(), 3000);
    EXPECT_TRUE(target.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));

    // Changing the shader keeps stored values: `_Surface` was already 1 and now also counts as a
    // property.
    target.SetShader(unlit);
    EXPECT_TRUE(target.HasProperty("_Surface"));
    EXPECT_EQ(target.GetFloat("_Surface"), 1.0f);
}

TEST_F(Materials, ShaderSwapAndCopyFromABackupRestoreTheMaterial) {
    Material& room = AssetStore::Create<Material>(sprite);
    room.SetColor("_Color", Color::Red());
    // Has to be taken before the swap, since copying properties replaces the room's values and
    // they could not be recovered from it.
    Material& backup = AssetStore::Copy(room);
    Material& alternate = TransparentUnlit();

    // Both calls are needed, as copying properties leaves the shader alone. The tag then reads
    // Transparent through the alternate's override; the unlit shader's own tag is Opaque.
    room.SetShader(alternate.GetShader());
    room.CopyPropertiesFrom(alternate);
    EXPECT_EQ(room.GetTag("RenderType"), "Transparent");
    EXPECT_EQ(room.GetFloat("_Surface"), 1.0f);

    room.SetShader(backup.GetShader());
    room.CopyPropertiesFrom(backup);
    EXPECT_EQ(room.GetShader(), sprite);
    EXPECT_EQ(room.GetColor("_Color"), Color::Red());
    // The room was never given a queue of its own, so restoring must also drop the 3000 taken from
    // the alternate and let the sprite shader's queue show again.
    EXPECT_EQ(room.RenderQueue(), Shader::kTransparentQueue);
    EXPECT_EQ(room.GetTag("RenderType"), "Transparent");  // the sprite shader's own tag
    EXPECT_FALSE(room.IsKeywordEnabled("_SURFACE_TYPE_TRANSPARENT"));
    EXPECT_FALSE(room.HasProperty("_Surface"));
    EXPECT_EQ(alternate.GetShader(), unlit) << "the alternate is never changed";
}

}  // namespace
