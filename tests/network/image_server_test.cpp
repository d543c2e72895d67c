// The image server on loopback, driven by the facade's own HTTP client and JPEG codec.
#include <algorithm>
#include <filesystem>
#include <utility>
#include <fstream>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "network/detail/jpeg_codec.h"
#include "network/detail/form_post.h"
#include "server/detail/multipart_form.h"
#include "server/image_server.h"
#include "test_support.h"

using backend::WebRequest;

namespace {

using Zandrel::detail::FormField;
using Zandrel::detail::PictureLimits;
using Zandrel::detail::PostForm;
namespace fs = std::filesystem;

// Red grows with x and green with y, so a mirrored or flipped picture shows in its pixels. With h
// = 48, row 0 has green 0 and row 47 has 47 * 255 / 48 = 249.
std::shared_ptr<engine::Texture2D> Gradient(int w, int h) {
  auto t = std::make_shared<engine::Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->SetPixel(x, y, {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128, 255});
  return t;
}

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Relative names of what lies under the folder, subfolders included as entries of their own.
// Sorted, because directory iteration has no fixed order and the tests compare whole lists.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.push_back(e.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// The server's handlers run on thread_, while the test's own thread pumps the engine that drives
// the client. Both sides must run at once, or a request would wait for a reply that nobody is
// producing.
class ImageServerTest : public testing_support::EngineTest {
 protected:
  // The base SetUp comes first because root_ is built from its data folder. On this first start,
  // no handler can run until thread_ enters io_.run().
  void SetUp() override {
    EngineTest::SetUp();
    root_ = data.path() / "server";
    server_ = std::make_unique<korvask::server::ImageServer>(io_, Options());
    server_->Start();
    thread_ = std::thread([this] { io_.run(); });
  }
  // The starting point for each server here; a test changes one field of the copy and passes it to
  // Restart(). The upload limit is low so that a 300 KiB body is enough to exceed it.
  korvask::server::ImageServerOptions Options() const {
    korvask::server::ImageServerOptions o;
    o.folder = root_ / "pictures";
    o.maxUploadBytes = 256 * 1024;
    return o;
  }
  // A new server on the same folder (what an earlier one stored is still there).
  void Restart(const korvask::server::ImageServerOptions& o) {
    // The old server stops before its successor is built on the same io_, whose thread keeps
    // running. Counters such as uploads() belong to the server object and start again, while the
    // files in the folder stay.
    server_->Stop();
    server_ = std::make_unique<korvask::server::ImageServer>(io_, o);
    server_->Start();
  }
  // The thread is joined before the server is destroyed, since a handler still running there could
  // use it. Releasing work_ and stopping io_ lets run() return; without that, join() would wait
  // forever.
  void TearDown() override {
    server_->Stop();
    work_.reset();
    io_.stop();
    thread_.join();
    server_.reset();
    EngineTest::TearDown();
  }

  // Asks for the port on each call, because Restart() may have put another server behind server_.
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(server_->port()); }

  // Pumps until the request is done and hands it back, so calls can be nested. A timeout is
  // recorded as a failure but does not end the test.
  std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> r) {
    EXPECT_TRUE(testing_support::PumpUntil([&] { return r->isDone(); }));
    return r;
  }
  std::shared_ptr<WebRequest> Upload(std::vector<FormField> fields) {
    return Run(PostForm(Base() + "/zandrel/uploader.php", fields));
  }
  // The content type is generic even for real pictures, so an accepted upload shows that the
  // server does not depend on the client declaring image/jpeg.
  static FormField File(std::vector<uint8_t> bytes, std::string name = "file.jpg") {
    return {"file", std::move(bytes), std::move(name), "application/octet-stream"};
  }
  // A plain form field: without a filename it is not sent as a file.
  static FormField Ext(std::string e) { return {"extensions", Bytes(e), std::nullopt, ""}; }

  boost::asio::io_context io_;
  // Keeps io_.run() from returning while the server has nothing pending, such as between Stop()
  // and Start() in Restart().
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_.get_executor()};
  std::thread thread_;
  fs::path root_;
  std::unique_ptr<korvask::server::ImageServer> server_;
};

TEST_F(ImageServerTest, UploadedPictureComesBackByItsIdWithTheSameSize) {
  const auto source = Gradient(64, 48);
  const auto jpeg = Zandrel::detail::EncodeJpeg(*source, 30);
  ASSERT_FALSE(jpeg.empty());
  const auto up = Upload({File(jpeg), Ext("jpg")});
  ASSERT_FALSE(up->error()) << *up->error();
  const std::string id = up->text();
  EXPECT_TRUE(korvask::server::ImageServer::IsImageId(id)) << id;
  // Comparing the whole listing also catches a temporary file left beside the picture.
  EXPECT_EQ(Listing(server_->folder()), std::vector<std::string>{id + ".jpg"});

  const auto down = Run(WebRequest::Get(Base() + "/zandrel/files/" + id + ".jpg", {}, PictureLimits()));
  ASSERT_FALSE(down->error()) << *down->error();
  // Equal bytes mean the picture was stored as sent, not decoded and encoded again; a second lossy
  // pass would change them.
  EXPECT_EQ(down->data(), jpeg);
  const auto picture = Zandrel::detail::DecodeJpeg(down->data());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 64);
  EXPECT_EQ(picture->height, 48);
  // Rows keep their order through the codec: the bottom row is the dark green one.
  EXPECT_LT(picture->GetPixel(32, 0).g, 40);
  // The source has green 249 here and 0 in row 0. The bounds are loose because JPEG is lossy.
  EXPECT_GT(picture->GetPixel(32, 47).g, 200);
  EXPECT_EQ(server_->uploads(), 1);
  EXPECT_EQ(server_->downloads(), 1);
}

// Bytes after the picture's end marker (a script, another file, a second end marker) are not
// stored: the download is the picture alone, byte for byte.
TEST_F(ImageServerTest, OnlyThePictureUpToItsEndMarkerIsStored) {
  const auto jpeg = Zandrel::detail::EncodeJpeg(*Gradient(48, 32), 30);
  ASSERT_GE(jpeg.size(), 4u);
  // FF D9 is JPEG's end marker. The encoder's output must end with it, or the comparison with the
  // whole of jpeg below would prove nothing.
  ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  // The second tail holds end markers itself, so a server that cut at the last marker instead of
  // the picture's own would keep part of it.
  const std::vector<std::vector<uint8_t>> tails = {
      Bytes("<?php system($_GET['c']); ?>"), {0xFF, 0xD9, 'z', 0xFF, 0xD9}, std::vector<uint8_t>(5000, 0)};
  for (const auto& tail : tails) {
    auto uploaded = jpeg;
    uploaded.insert(uploaded.end(), tail.begin(), tail.end());
    const auto up = Upload({File(uploaded), Ext("jpg")});
    ASSERT_FALSE(up->error()) << *up->error();
    const auto down = Run(WebRequest::Get(Base() + "/zandrel/files/" + up->text() + ".jpg", {}, PictureLimits()));
    ASSERT_FALSE(down->error()) << *down->error();
    EXPECT_EQ(down->data(), jpeg) << tail.size();
    // Checks the disk as well, since a server that stored the tail and trimmed it only when
    // sending would pass the comparison above.
    EXPECT_EQ(fs::file_size(server_->folder() / (up->text() + ".jpg")), jpeg.size());
  }
}

TEST_F(ImageServerTest, BadUploadsAreRefusedAndStoreNothing) {
  const auto good = Zandrel::detail::EncodeJpeg(*Gradient(40, 40), 30);
  auto truncated = good;
  // Half the bytes: the header is there, but the end marker is gone.
  truncated.resize(good.size() / 2);
  auto damaged = good;
  // Overwrites from one third onward but spares the last two bytes. The end marker stays, so
  // looking for it is not enough to refuse this one.
  for (size_t i = damaged.size() / 3; i < damaged.size() - 2; ++i) damaged[i] = 0xFF;
  struct Case {
    const char* what;
    std::vector<FormField> fields;
  };
  // Each case spoils one thing in an otherwise acceptable upload. The last is 300 * 1024 = 307200
  // bytes against a limit of 262144.
  const std::vector<Case> cases = {
      {"no file field", {Ext("jpg")}},
      {"no extension", {File(good)}},
      {"another extension", {File(good), Ext("php")}},
      {"not a picture", {File(Bytes("<?php system($_GET['c']); ?>")), Ext("jpg")}},
      {"truncated picture", {File(truncated), Ext("jpg")}},
      {"damaged picture", {File(damaged), Ext("jpg")}},
      {"larger than the limit", {File(std::vector<uint8_t>(300 * 1024, 0xFF)), Ext("jpg")}},
  };
  for (const auto& c : cases) {
    const auto r = Upload(c.fields);
    ASSERT_TRUE(r->error()) << c.what;
    // rfind from position 0 matches only at the start, so this accepts any 4xx status but not a
    // 5xx, which would mean the server itself had failed on the input.
    EXPECT_EQ(r->error()->rfind("HTTP/1.1 4", 0), 0u) << c.what << ": " << *r->error();
  }
  EXPECT_TRUE(Listing(server_->folder()).empty());
  EXPECT_EQ(server_->uploads(), 0);
}

// Quotas: uploads per address in an hour, and bytes in the folder (counting what earlier runs
// stored). A refused upload stores nothing and leaves the quota as it was.
TEST_F(ImageServerTest, UploadsStopAtTheirQuotasAndStoreNothingMore) {
  const auto picture = Zandrel::detail::EncodeJpeg(*Gradient(24, 24), 30);
  auto perAddress = Options();
  perAddress.maxUploadsPerAddressPerHour = 2;
  Restart(perAddress);
  EXPECT_FALSE(Upload({File(picture), Ext("jpg")})->error());
  EXPECT_TRUE(Upload({File(Bytes("not a picture")), Ext("jpg")})->error());  // refused: costs no upload
  EXPECT_FALSE(Upload({File(picture), Ext("jpg")})->error());
  const auto third = Upload({File(picture), Ext("jpg")});
  ASSERT_TRUE(third->error());
  EXPECT_EQ(*third->error(), "HTTP/1.1 429 Too Many Requests");
  EXPECT_EQ(Listing(server_->folder()).size(), 2u);

  // Two pictures are already in the folder; room for one more.
  auto folderCap = Options();
  // Room for 3.5 pictures: the two on disk and one more make 3, which fits, and a fourth would
  // pass the cap. Had the new server ignored the earlier files, the fourth would be accepted.
  folderCap.maxStoredBytes = picture.size() * 3 + picture.size() / 2;
  Restart(folderCap);
  EXPECT_FALSE(Upload({File(picture), Ext("jpg")})->error());
  const auto full = Upload({File(picture), Ext("jpg")});
  ASSERT_TRUE(full->error());
  EXPECT_EQ(*full->error(), "HTTP/1.1 507 Insufficient Storage");
  EXPECT_EQ(Listing(server_->folder()).size(), 3u);
  // Three files but one upload: the counter covers this server object only, the folder cap what is
  // on disk.
  EXPECT_EQ(server_->uploads(), 1);
}

TEST_F(ImageServerTest, NamesFromTheRequestNeverReachTheDisk) {
  const auto good = Zandrel::detail::EncodeJpeg(*Gradient(16, 16), 30);
  // Parent folders, an absolute path, Windows separators and another extension. The uploads still
  // succeed, because the extension is taken from its own field and the filename is ignored.
  for (const char* name : {"../../escaped.jpg", "/tmp/absolute.jpg", "..\\..\\win.jpg", "x.php"}) {
    const auto r = Upload({File(good, name), Ext("jpg")});
    ASSERT_FALSE(r->error()) << name;
    EXPECT_TRUE(korvask::server::ImageServer::IsImageId(r->text()));
  }
  // Four pictures, all in the folder, all under the server's own names; nothing beside it.
  const auto names = Listing(server_->folder());
  ASSERT_EQ(names.size(), 4u);
  for (const auto& n : names) EXPECT_TRUE(korvask::server::ImageServer::IsImageId(n.substr(0, 32))) << n;
  // Lists the parent folder, so a file that escaped by one level would appear. The folder itself
  // is an entry and sorts before its contents.
  EXPECT_EQ(Listing(root_), std::vector<std::string>([&] {
              std::vector<std::string> all{"pictures"};
              for (const auto& n : names) all.push_back("pictures/" + n);
              return all;
            }()));
}

TEST_F(ImageServerTest, DownloadsOnlyServeStoredIds) {
  // Both files really exist, so a 404 for them comes from the name check and not from a missing
  // file.
  std::ofstream(root_ / "secret.jpg") << "outside";
  std::ofstream(server_->folder() / "notanid.jpg") << "inside, not ours";
  // Has the form of an id, but nothing is stored under it.
  const std::string unknown(32, 'a');
  for (const std::string& name :
       std::vector<std::string>{"../secret.jpg", "%2e%2e/secret.jpg", "..%2fsecret.jpg", "notanid.jpg",
                                unknown + ".jpg", std::string(32, 'A') + ".jpg", unknown, ""}) {
    const auto r = Run(WebRequest::Get(Base() + "/zandrel/files/" + name, {}, PictureLimits()));
    ASSERT_TRUE(r->error()) << name;
    EXPECT_EQ(*r->error(), "HTTP/1.1 404 Not Found") << name;
  }
  // The path that gives a GET 404 gives a POST 405, so the method is judged before the lookup.
  const auto wrongMethod = Run(PostForm(Base() + "/zandrel/files/" + unknown + ".jpg", {}));
  EXPECT_EQ(wrongMethod->error().value_or(""), "HTTP/1.1 405 Method Not Allowed");
}

TEST_F(ImageServerTest, UnreachableServerGivesTheClientsErrorText) {
  // Read before Stop(), so the request goes to a port that was just in use and no longer has a
  // listener.
  const uint16_t port = server_->port();
  server_->Stop();
  const auto r =
      Run(WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/zandrel/files/x.jpg", {}, PictureLimits()));
  EXPECT_EQ(r->error().value_or(""), "Cannot connect to destination host");
}

TEST(JpegCodec, DamagedBytesDecodeToNothing) {
  const auto good = Zandrel::detail::EncodeJpeg(*Gradient(24, 24), 30);
  // A control: the whole picture decodes, so the truncated copy fails because of the missing 40
  // bytes.
  ASSERT_TRUE(Zandrel::detail::DecodeJpeg(good));
  auto truncated = good;
  truncated.resize(good.size() - 40);
  for (const auto& bytes : {std::vector<uint8_t>{}, Bytes("not a jpeg at all"), truncated}) {
    std::string error;
    EXPECT_FALSE(Zandrel::detail::DecodeJpeg(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(MultipartForm, ReadsPartsAndRefusesMalformedBodies) {
  using korvask::server::detail::FormBoundary;
  using korvask::server::detail::ParseForm;
  EXPECT_EQ(FormBoundary("multipart/form-data; boundary=abc").value_or(""), "abc");
  // The type matches in any case, other parameters may come first, and a quoted boundary may
  // contain a space.
  EXPECT_EQ(FormBoundary("Multipart/Form-Data; charset=x; boundary=\"a b\"").value_or(""), "a b");
  EXPECT_FALSE(FormBoundary("application/json"));
  EXPECT_FALSE(FormBoundary("multipart/form-data"));

  // The first part's data starts with the delimiter's own text right after the blank line, and its
  // quoted filename holds a semicolon. Splitting on either character sequence blindly would break
  // the part.
  const std::string body =
      "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a;b.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n"
      "--B\r\n-B\r\n--B\r\nContent-Disposition: form-data; name=\"extensions\"\r\n\r\njpg\r\n--B--\r\n";
  const auto parts = ParseForm(body, "B");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "file");
  EXPECT_EQ((*parts)[0].filename.value_or(""), "a;b.jpg");
  EXPECT_EQ((*parts)[0].body, "--B\r\n-B");  // near-delimiters inside the data stay data
  EXPECT_EQ((*parts)[1].body, "jpg");

  // In order: nothing at all, a bare delimiter, a part without its closing delimiter, no
  // disposition, a disposition other than form-data, a header without a colon, and junk after the
  // boundary.
  for (const char* bad : {"", "--B", "--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\nno end",
                          "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--",
                          "--B\r\nContent-Disposition: attachment; name=\"x\"\r\n\r\nx\r\n--B--",
                          "--B\r\nbroken header\r\n\r\nx\r\n--B--", "--Bjunk"}) {
    EXPECT_FALSE(ParseForm(bad, "B")) << bad;
  }
}

}  // namespace
