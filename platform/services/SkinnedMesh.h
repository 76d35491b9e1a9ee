#pragma once
// A renderer of a mesh deformed by a skeleton (a hand, a character). Off screen, the engine
// normally skips its skinning; updateWhenOffscreen keeps it skinning every frame, so its bounds
// and pose stay current where the camera does not look.

#include "platform/services/Renderer.h"

namespace platform {

struct SkinnedMeshSettings {
    bool updateWhenOffscreen = false;  // keep skinning while outside the view
};

class SkinnedMesh : public Renderer, public SkinnedMeshSettings {
  public:
    using Settings = SkinnedMeshSettings;
    using SettingsBase = Renderer;
    static std::span<const SettingInfo> EditorSettings();
};

}  // namespace platform
