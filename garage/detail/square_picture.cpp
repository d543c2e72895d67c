/*
 * Renders one camera view into a temporary square target and returns its pixels as a texture.
 */
#include "garage/detail/square_picture.h"

namespace garage::detail {

std::shared_ptr<engine::Texture2D> RenderSquare(engine::Camera& cam, int size) {
  auto rt = engine::PictureMaker::NewTarget(size, size, 24);
  cam.set_aspect(1.0f);
  cam.targetTexture = rt;
  engine::PictureMaker::Render(cam);
  auto picture = engine::PictureMaker::ReadPixels(*rt);
  picture->Apply();
  // Detached first, so the camera is not left pointing at a released target.
  cam.targetTexture = nullptr;
  rt->Release();
  return picture;
}

}  // namespace garage::detail
