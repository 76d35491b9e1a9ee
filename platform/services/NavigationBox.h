#pragma once
// Scene markers that the navigation mesh is baked from: a NavigationFloor box whose top face is
// walked on, and a NavigationObstacle box that agents walk around. Each box is given in its
// object's local space (centre and size, scaled, turned and placed by the object's transform)
// and takes part while it is enabled on an active object.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"
#include "platform/services/NavMesh.h"

namespace platform {

struct NavigationBoxSettings {
    Vector3 center;                 // metres, the object's local space
    Vector3 size = Vector3::One();  // metres, the object's local space
};

class NavigationBox : public Behaviour, public NavigationBoxSettings {
  public:
    using Settings = NavigationBoxSettings;
    static std::span<const SettingInfo> EditorSettings();

    // The box in world space.
    NavMesh::Box WorldBox() const;
};

class NavigationFloor final : public NavigationBox {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

class NavigationObstacle final : public NavigationBox {
  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
