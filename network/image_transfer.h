#pragma once
// Picture transfers with the image server: the upload as a JPEG form and the download by image
// id, each a routine spanning frames, keeping every picture seen in the cache it is given.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/routine.h"

namespace engine {
class Texture2D;
}  // namespace engine

namespace Zandrel {

using PictureCache = std::map<std::string, std::shared_ptr<engine::Texture2D>>;

struct ImageTransfer {
  static constexpr int kJpegQuality = 30;
  using TextCallback = std::function<void(const std::string&)>;
  using TextureCallback = std::function<void(const std::shared_ptr<engine::Texture2D>&)>;

  // "http://" + the resource object's host + ":" + its image server port.
  static std::string ServerUrl();
  // POST baseUrl + "/zandrel/uploader.php" with the fields "file" (JPEG) and "extensions"
  // ("jpg"); the reply body is the image id.
  static engine::Routine Upload(std::string baseUrl, std::shared_ptr<engine::Texture2D> image, bool isSquare,
                                PictureCache& cache, TextCallback onUpload, TextCallback error);
  // baseUrl + "/zandrel/files/" + id + ".jpg"; the id (another player's data) stays one path
  // segment: every byte but letters, digits and "-._~" is percent-encoded.
  static std::string DownloadUrl(const std::string& baseUrl, const std::string& imageId);
  // GET DownloadUrl(baseUrl, id), unless the cache holds the id.
  static engine::Routine Download(std::string baseUrl, std::string imageId, PictureCache& cache,
                                  TextureCallback onDownload, TextCallback error);
};

}  // namespace Zandrel
