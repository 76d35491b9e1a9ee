/*
 * Builds the quad from a new world object, setting the collider's size in the callback passed to
 * AddComponent.
 */
#include "platform/services/Primitives.h"

#include "platform/services/Collider.h"
#include "platform/services/Renderer.h"

namespace platform {

SceneObject& CreatePrimitiveQuad(World& world) {
    SceneObject& quad = world.CreateObject("Quad");
    quad.AddComponent<MeshRenderer>();
    quad.AddComponent<BoxCollider>([](BoxCollider& c) { c.size = Vector3(1.0f, 1.0f, 0.0f); });
    return quad;
}

}  // namespace platform
