#pragma once
// Renderers: what draws an object. A renderer is a behaviour whose enabled flag shows or hides
// it; forceRenderingOff hides it too while leaving the flag alone. It holds a reference to its
// material, never owns it: the renderer's material is the very material that was given, so a
// change to that material shows on every renderer that uses it. A missing material draws
// nothing. IsVisible() is what a frame would draw.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/services/Material.h"

namespace platform {

struct RendererSettings {
    bool forceRenderingOff = false;  // hides the renderer whatever its enabled flag
    Ref<Material> material;          // shared, not owned
};

class Renderer : public Behaviour, public RendererSettings {
  public:
    using Settings = RendererSettings;
    static std::span<const SettingInfo> EditorSettings();

    Ref<Material> GetMaterial() const { return material; }
    void SetMaterial(Ref<Material> m) { material = m; }

    // Enabled, on an active object, not forced off.
    bool IsVisible() const { return IsActiveAndEnabled() && !forceRenderingOff; }
};

// The renderer of a plain (unskinned) mesh, such as a primitive's.
class MeshRenderer : public Renderer {};

}  // namespace platform
