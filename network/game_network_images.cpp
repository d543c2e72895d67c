// Pictures on the image server: uploads and downloads as routines on the facade, and the cache
// of every picture seen in the run.
#include "engine/runtime.h"
#include "network/game_network.h"
#include "network/image_transfer.h"

namespace Zandrel {

namespace {

// Every picture seen in the run.
struct PictureState {
  PictureCache cache;
};

PictureCache& Cache() { return engine::State<PictureState>().cache; }

constexpr const char* kLoginError = "Login error";

}  // namespace

// Looks only in the cache of this run: an unknown id gives null and starts no download. find()
// rather than operator[] keeps a miss from adding an empty entry.
std::shared_ptr<engine::Texture2D> GameNetwork::CachedImage(const std::string& imageId) {
  const auto it = Cache().find(imageId);
  return it == Cache().end() ? nullptr : it->second;
}

void GameNetwork::ImageUploader(std::shared_ptr<engine::Texture2D> image, TextCallback onUpload, TextCallback error,
                                bool isSquare) {
  GameNetwork* self = instance();
  self->StartRoutine(self->UploadRoutine(std::move(image), std::move(onUpload), std::move(error), isSquare));
}

void GameNetwork::ImageDownloader(const std::string& imageId, TextureCallback onDownload, TextCallback error) {
  GameNetwork* self = instance();
  self->StartRoutine(self->DownloadRoutine(imageId, std::move(onDownload), std::move(error)));
}

// The parameters are taken by value so that the coroutine frame owns them; the caller's own
// objects may be gone by the time the routine resumes.
engine::Routine GameNetwork::UploadRoutine(std::shared_ptr<engine::Texture2D> image, TextCallback onUpload,
                                           TextCallback error, bool isSquare) {
  if (!isLogin()) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (error) error(kLoginError);
    co_return;
  }
  // A named local stays in the coroutine frame across the co_await. Cache() is handed over as the
  // cache that CachedImage reads.
  auto upload = ImageTransfer::Upload(ImageTransfer::ServerUrl(), std::move(image), isSquare, Cache(),
                                      std::move(onUpload), std::move(error));
  co_await upload;
  co_await engine::NextFrame();
}

// ImageDownloader gets the id by reference, but here it is a copy, so it outlives the caller's
// string while the download is awaited.
engine::Routine GameNetwork::DownloadRoutine(std::string imageId, TextureCallback onDownload, TextCallback error) {
  if (!isLogin()) {
    if (error) error(kLoginError);
    co_return;
  }
  auto download = ImageTransfer::Download(ImageTransfer::ServerUrl(), std::move(imageId), Cache(),
                                          std::move(onDownload), std::move(error));
  co_await download;
}

}  // namespace Zandrel
