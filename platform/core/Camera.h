#pragma once
// A camera. The main camera is the first enabled camera on an active object tagged
// "MainCamera"; in the headset it is the user's head.

#include "platform/core/Component.h"

namespace platform {

class Camera : public Behaviour {
  public:
    float fieldOfView = 90.0f;    // degrees, vertical
    float nearClipPlane = 0.01f;  // metres
    float farClipPlane = 100.0f;  // metres

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform
