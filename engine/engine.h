#pragma once
// The headless engine: objects, components, scenes, the frame loop, time, routines,
// maths, curves, the random generator, preferences, resources and the log.
#include "engine/curve.h"
#include "engine/event.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"
