#pragma once
// A component that scenes may carry. It has no settings, no state and no operations, and does
// nothing at any point of its life cycle.

#include "platform/core/Component.h"

class ClosestObjectFinder : public platform::Behaviour {};
