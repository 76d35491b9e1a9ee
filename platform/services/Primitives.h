#pragma once
// Primitive objects made in code.
//
// CreatePrimitiveQuad makes a scene object named "Quad" at the origin without a parent: a unit
// square in its local X-Y plane (centred, 1 x 1 metres, visible side facing -Z) with a
// MeshRenderer and a BoxCollider of size (1, 1, 0) over the square. The renderer has no material
// until one is given (it draws nothing); the caller owns whatever material it gives.

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

SceneObject& CreatePrimitiveQuad(World& world);

}  // namespace platform
