/*
 * Moves pictures to and from the image server in routines that wait frame by frame until the
 * request is done. Both directions share the caller's picture cache: a successful upload files the
 * picture under the id the server replied with, and a download looks there before it asks the
 * network. The cache is held by reference across frames, so it must outlive the routine, while the
 * URL, id and callbacks are the routine's own copies. Either callback may be empty.
 */
#include "network/image_transfer.h"

#include "engine/hex.h"
#include "engine/log.h"
#include "network/detail/jpeg_codec.h"
#include "network/detail/form_post.h"
#include "network/zandrel_resource.h"
#include "network/zandrel_util.h"

using backend::WebRequest;

namespace Zandrel {

std::string ImageTransfer::ServerUrl() {
  const ZandrelResource* resource = ZandrelResource::instance();
  return "http://" + resource->serverAddress + ":" + std::to_string(resource->fileServerPort);
}

engine::Routine ImageTransfer::Upload(std::string baseUrl, std::shared_ptr<engine::Texture2D> image, bool isSquare,
                                      PictureCache& cache, TextCallback onUpload, TextCallback error) {
  if (isSquare) image = ZandrelUtil::ImageSquare(image);
  std::vector<uint8_t> jpeg = image ? detail::EncodeJpeg(*image, kJpegQuality) : std::vector<uint8_t>();
  std::vector<detail::FormField> fields;
  fields.push_back({"file", std::move(jpeg), std::string("file.jpg"), "application/octet-stream"});
  fields.push_back({"extensions", {'j', 'p', 'g'}, std::nullopt, ""});
  const auto request = detail::PostForm(baseUrl + "/zandrel/uploader.php", fields);
  while (!request->isDone()) co_await engine::NextFrame();
  if (const auto failure = request->error(); !failure) {
    const std::string id = request->text();
    engine::Log::Info("upload done :" + id);
    // The first picture stored under an id stays; a later upload that gets the same id does not
    // replace it.
    if (image && !cache.count(id)) cache[id] = image;
    if (onUpload) onUpload(id);
  } else {
    engine::Log::Info("Error during upload: " + *failure);
    if (error) error(*failure);
  }
}

std::string ImageTransfer::DownloadUrl(const std::string& baseUrl, const std::string& imageId) {
  std::string url = baseUrl + "/zandrel/files/";
  for (const char c : imageId) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '-' || c == '.' || c == '_' || c == '~') {
      url += c;
    } else {
      url += '%';
      // Two upper-case hex digits follow the '%': the id "a/b" gives "a%2Fb".
      engine::hex::AppendBytes(url, std::span(&b, 1), engine::hex::Case::Upper);
    }
  }
  return url + ".jpg";
}

engine::Routine ImageTransfer::Download(std::string baseUrl, std::string imageId, PictureCache& cache,
                                        TextureCallback onDownload, TextCallback error) {
  if (const auto it = cache.find(imageId); it != cache.end()) {
    if (onDownload) onDownload(it->second);
    co_return;
  }
  engine::Log::Info("DownloadFromServer");
  const auto request = WebRequest::Get(DownloadUrl(baseUrl, imageId), {}, detail::PictureLimits());
  while (!request->isDone()) co_await engine::NextFrame();
  std::optional<std::string> failure = request->error();
  std::shared_ptr<engine::Texture2D> texture;
  if (!failure) {
    // A reply that is no readable picture is an error, not a blank texture in the cache.
    std::string why;
    texture = detail::DecodeJpeg(request->data(), &why);
    // A decode failure joins the transport failure here, so both reach the error callback and
    // neither leaves an entry in the cache.
    if (!texture) failure = why;
  }
  if (!failure) {
    // Another download of the same id may have finished during the wait; its entry stays, though
    // this caller still gets the texture decoded here.
    if (!cache.count(imageId)) cache[imageId] = texture;
    if (onDownload) onDownload(texture);
  } else {
    if (error) error(*failure);
    engine::Log::Info(*failure);
  }
}

}  // namespace Zandrel
