#pragma once
// Renderers: what draws an object. A renderer is a behaviour whose enabled flag shows or hides
// it; forceRenderingOff hides it too while leaving the flag alone. It holds a reference to its
// material, never owns it: the renderer's material is the very material that was given, so a
// change to that material shows on every renderer that uses it. A missing material draws
// nothing. IsVisible() is what a frame would draw.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/services/Material.h"

namespace platform {

class Renderer : public Behaviour {
  public:
    bool forceRenderingOff = false;  // hides the renderer whatever its enabled flag

    Ref<Material> GetMaterial() const { return material_; }
    void SetMaterial(Ref<Material> material) { material_ = material; }

    // Enabled, on an active object, not forced off.
    bool IsVisible() const { return IsActiveAndEnabled() && !forceRenderingOff; }

  private:
    Ref<Material> material_;
};

// The renderer of a plain (unskinned) mesh, such as a primitive's.
class MeshRenderer : public Renderer {};

}  // namespace platform
