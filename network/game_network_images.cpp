// Pictures on the image server: uploads and downloads as routines on the facade, and the cache
// of every picture seen in the run.
#include <map>

#include "engine/log.h"
#include "network/detail/jpeg_codec.h"
#include "network/detail/web_request.h"
#include "network/game_network.h"
#include "network/zandrel_resource.h"
#include "network/zandrel_util.h"

namespace Zandrel {

namespace {

std::map<std::string, std::shared_ptr<engine::Texture2D>>& Cache() {
  static std::map<std::string, std::shared_ptr<engine::Texture2D>> cache;
  return cache;
}

constexpr const char* kLoginError = "Login error";

}  // namespace

void GameNetwork::ClearImageCache() { Cache().clear(); }

std::shared_ptr<engine::Texture2D> GameNetwork::CachedImage(const std::string& imageId) {
  const auto it = Cache().find(imageId);
  return it == Cache().end() ? nullptr : it->second;
}

std::string GameNetwork::ImageServerUrl() {
  const ZandrelResource* resource = ZandrelResource::instance();
  return "http://" + resource->serverAddress + ":" + std::to_string(resource->fileServerPort);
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

engine::Routine GameNetwork::UploadRoutine(std::shared_ptr<engine::Texture2D> image, TextCallback onUpload,
                                           TextCallback error, bool isSquare) {
  if (!isLogin()) {
    if (error) error(kLoginError);
    co_return;
  }
  if (isSquare) image = ZandrelUtil::ImageSquare(image);
  std::vector<uint8_t> jpeg = image ? detail::EncodeJpeg(*image, kJpegQuality) : std::vector<uint8_t>();
  std::vector<detail::FormField> fields;
  fields.push_back({"file", std::move(jpeg), std::string("file.jpg"), "application/octet-stream"});
  fields.push_back({"extensions", {'j', 'p', 'g'}, std::nullopt, ""});
  const auto request = detail::WebRequest::PostForm(ImageServerUrl() + "/zandrel/uploader.php", std::move(fields));
  request->Send();
  // Frame by frame (a capturing predicate as a co_await temporary is not safe with our compiler).
  while (!request->isDone()) co_await engine::NextFrame();
  if (const auto failure = request->error(); !failure) {
    const std::string id = request->text();
    engine::Log::Info("upload done :" + id);
    if (image && !Cache().count(id)) Cache()[id] = image;
    if (onUpload) onUpload(id);
  } else {
    engine::Log::Info("Error during upload: " + *failure);
    if (error) error(*failure);
  }
  co_await engine::NextFrame();
}

engine::Routine GameNetwork::DownloadRoutine(std::string imageId, TextureCallback onDownload, TextCallback error) {
  if (!isLogin()) {
    if (error) error(kLoginError);
    co_return;
  }
  if (const auto cached = CachedImage(imageId)) {
    if (onDownload) onDownload(cached);
    co_return;
  }
  engine::Log::Info("DownloadFromServer");
  const auto request = detail::WebRequest::Get(ImageServerUrl() + "/zandrel/files/" + imageId + ".jpg");
  request->Send();
  // Frame by frame (a capturing predicate as a co_await temporary is not safe with our compiler).
  while (!request->isDone()) co_await engine::NextFrame();
  std::optional<std::string> failure = request->error();
  std::shared_ptr<engine::Texture2D> texture;
  if (!failure) {
    // A reply that is no readable picture is an error, not a blank texture in the cache.
    std::string why;
    texture = detail::DecodeJpeg(request->data(), &why);
    if (!texture) failure = why;
  }
  if (!failure) {
    if (!Cache().count(imageId)) Cache()[imageId] = texture;
    if (onDownload) onDownload(texture);
  } else {
    if (error) error(*failure);
    engine::Log::Info(*failure);
  }
}

}  // namespace Zandrel
