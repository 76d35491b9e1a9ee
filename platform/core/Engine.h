#pragma once
// The headless engine core in one include.

#include "platform/core/Asset.h"
#include "platform/core/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Editor.h"
#include "platform/core/EventList.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/ValueCurve.h"
#include "platform/core/World.h"
