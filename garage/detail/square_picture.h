#pragma once
// A square picture of what a camera sees, through a target made and released for it.
#include <memory>

#include "engine/camera.h"
#include "engine/picture_maker.h"

namespace garage::detail {

// The camera draws into a new size x size target at aspect 1; it has no target again after.
std::shared_ptr<engine::Texture2D> RenderSquare(engine::Camera& cam, int size);

}  // namespace garage::detail
