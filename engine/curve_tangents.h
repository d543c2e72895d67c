#pragma once
// Automatic smooth tangents for curve keys given by time and value only.
#include <vector>

#include "engine/curve.h"

namespace engine {

// The smooth slope at key `index` of keys in time order: the slope between its two neighbours,
// or toward its one neighbour at either end; 0 for a lone key or keys at the same time.
float AutoTangent(const std::vector<Keyframe>& keys, size_t index);

// A curve of the keys (sorted by time, equal times in the order given) in which every key
// flagged in `automatic` gets AutoTangent as both its in- and out-tangent.
AnimationCurve MakeCurve(std::vector<Keyframe> keys, const std::vector<bool>& automatic);

}  // namespace engine
