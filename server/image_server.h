#pragma once
// The image server: avatar and club pictures over plain HTTP.
//   POST /zandrel/uploader.php   multipart form: "file" (a JPEG picture), "extensions" ("jpg").
//                                 The picture is checked, stored under a name the server makes
//                                 (never one taken from the request) and that name's id is the
//                                 reply body.
//   GET  /zandrel/files/<id>.jpg the stored picture.
// Pictures live in one folder; only names of the server's own form are ever opened. Runs on the
// io_context it is given (Start and Stop may be called from any thread).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

namespace korvask::server {

struct ImageServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 0;                        // 0: an ephemeral port (see port())
  std::filesystem::path folder;             // where pictures are stored (made when missing)
  size_t maxUploadBytes = size_t{4} << 20;  // a larger request body is refused (413)
  int maxPictureSide = 4096;                // a larger picture is refused (400)
  double idleTimeoutSeconds = 30;           // a request not read whole within this is closed
  // Connections open at once; more are closed as they come. With maxUploadBytes this bounds
  // the bytes buffered for the whole server (64 x 4 MiB).
  size_t maxConnections = 64;
  // What uploads may store. An upload names no account, so pictures are counted per client
  // address over a rolling hour and in bytes for the whole folder; over either the upload is
  // refused (429, 507) and nothing is stored.
  size_t maxUploadsPerAddressPerHour = 120;
  uint64_t maxStoredBytes = uint64_t{1} << 30;
};

class ImageServer {
 public:
  ImageServer(boost::asio::io_context& io, ImageServerOptions options);
  ~ImageServer();
  ImageServer(const ImageServer&) = delete;
  ImageServer& operator=(const ImageServer&) = delete;

  // Makes the folder, binds and starts accepting; throws on failure.
  void Start();
  void Stop();
  uint16_t port() const { return port_; }
  const std::filesystem::path& folder() const;

  // Whether the text is an id of the server's own form (32 lower-case hex digits).
  static bool IsImageId(const std::string& id);
  // Counts of answered requests, for tests.
  int uploads() const;
  int downloads() const;
  int refused() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
  uint16_t port_ = 0;
};

}  // namespace korvask::server
