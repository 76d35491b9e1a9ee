#include "Interaction/ClosestObjectFinder.h"
