#pragma once
// A camera. The main camera is the first enabled camera on an active object tagged
// "MainCamera"; in the headset it is the user's head.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Editor.h"

namespace platform {

struct CameraSettings {
    float fieldOfView = 90.0f;    // degrees, vertical
    float nearClipPlane = 0.01f;  // metres
    float farClipPlane = 100.0f;  // metres
};

class Camera : public Behaviour, public CameraSettings {
  public:
    using Settings = CameraSettings;
    static std::span<const SettingInfo> EditorSettings();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
