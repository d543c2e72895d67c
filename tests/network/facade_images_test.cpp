// Pictures through the facade: uploaded as JPEG to the image server, fetched back by id,
// cached for the run, refused while not logged in; damaged pictures are errors.
#include <fstream>

#include "facade_fixture.h"

#include "network/zandrel_util.h"

using namespace facade_test;

namespace {

std::shared_ptr<engine::Texture2D> Gradient(int w, int h) {
  auto t = std::make_shared<engine::Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t->SetPixel(x, y, {static_cast<uint8_t>(x * 255 / (w - 1)), static_cast<uint8_t>(y * 255 / (h - 1)), 90, 255});
  return t;
}

struct Transfer {
  std::optional<std::string> id, error;
  std::shared_ptr<engine::Texture2D> picture;
  bool done() const { return id || error || picture; }
};

class FacadeImagesTest : public FacadeTest {
 protected:
  Transfer Upload(std::shared_ptr<engine::Texture2D> image, bool square = false) {
    Transfer t;
    GameNetwork::ImageUploader(
        std::move(image), [&](const std::string& id) { t.id = id; }, [&](const std::string& e) { t.error = e; },
        square);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return t.done(); }));
    return t;
  }
  Transfer Download(const std::string& id) {
    Transfer t;
    GameNetwork::ImageDownloader(
        id, [&](const std::shared_ptr<engine::Texture2D>& p) { t.picture = p; },
        [&](const std::string& e) { t.error = e; });
    EXPECT_TRUE(testing_support::PumpUntil([&] { return t.done(); }));
    return t;
  }
};

TEST_F(FacadeImagesTest, AnUploadedPictureComesBackByItsIdWithTheSameSize) {
  ASSERT_TRUE(Login());
  const auto up = Upload(Gradient(96, 64));
  ASSERT_TRUE(up.id) << up.error.value_or("");
  EXPECT_TRUE(korvask::server::ImageServer::IsImageId(*up.id));
  EXPECT_TRUE(log->Contains("upload done :" + *up.id));
  // The next run has no cache: the picture comes from the server.
  Restart();
  ASSERT_TRUE(Login());
  const auto down = Download(*up.id);
  ASSERT_TRUE(down.picture) << down.error.value_or("");
  EXPECT_EQ(down.picture->width, 96);
  EXPECT_EQ(down.picture->height, 64);
  EXPECT_EQ(images_->downloads(), 1);
  EXPECT_TRUE(log->Contains("DownloadFromServer"));
  // Kept for the rest of the run: the same texture, at once, without a request.
  Transfer again;
  GameNetwork::ImageDownloader(*up.id, [&](const std::shared_ptr<engine::Texture2D>& p) { again.picture = p; });
  EXPECT_EQ(again.picture, down.picture);
  EXPECT_EQ(images_->downloads(), 1);
}

TEST_F(FacadeImagesTest, ASquareUploadSendsTheCentreSquare) {
  ASSERT_TRUE(Login());
  const auto source = Gradient(640, 480);
  const auto up = Upload(source, true);
  ASSERT_TRUE(up.id);
  // The uploaded picture is cached as it was sent.
  const auto cached = GameNetwork::CachedImage(*up.id);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->width, 480);
  EXPECT_EQ(cached->height, 480);
  EXPECT_EQ(cached->format(), engine::TextureFormat::ARGB32);
  EXPECT_EQ(cached->GetPixel(0, 0), source->GetPixel(80, 0));
  EXPECT_EQ(cached->GetPixel(479, 479), source->GetPixel(559, 479));
  Restart();
  ASSERT_TRUE(Login());
  const auto down = Download(*up.id);
  ASSERT_TRUE(down.picture);
  EXPECT_EQ(down.picture->width, 480);
  // Columns 80 to 559 of the source: red runs from about 80/639 to 559/639 of full.
  EXPECT_NEAR(down.picture->GetPixel(0, 240).r, 80 * 255 / 639, 12);
  EXPECT_NEAR(down.picture->GetPixel(479, 240).r, 559 * 255 / 639, 12);
}

TEST_F(FacadeImagesTest, TransfersWhileNotLoggedInAreRefused) {
  const auto up = Upload(Gradient(8, 8));
  EXPECT_EQ(up.error.value_or(""), "Login error");
  EXPECT_FALSE(up.id);
  const auto down = Download(std::string(32, 'a'));
  EXPECT_EQ(down.error.value_or(""), "Login error");
  EXPECT_EQ(images_->uploads() + images_->downloads() + images_->refused(), 0);
}

TEST_F(FacadeImagesTest, DamagedOrMissingPicturesAreErrorsAndNotCached) {
  ASSERT_TRUE(Login());
  const auto up = Upload(Gradient(32, 32));
  ASSERT_TRUE(up.id);
  Restart();
  ASSERT_TRUE(Login());
  // The stored file is damaged on the server's disk.
  std::ofstream(images_->folder() / (*up.id + ".jpg"), std::ios::trunc) << "\xFF\xD8\xFF broken";
  const auto damaged = Download(*up.id);
  ASSERT_TRUE(damaged.error);
  EXPECT_NE(damaged.error->find("JPEG"), std::string::npos) << *damaged.error;
  EXPECT_FALSE(GameNetwork::CachedImage(*up.id));
  const auto missing = Download(std::string(32, 'b'));
  EXPECT_EQ(missing.error.value_or(""), "HTTP/1.1 404 Not Found");
  // No picture, or one without pixels, is refused by the server and cached under nothing.
  for (const auto& nothing : {std::shared_ptr<engine::Texture2D>(), std::make_shared<engine::Texture2D>(0, 0)}) {
    const auto empty = Upload(nothing);
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->rfind("HTTP/1.1 4", 0), 0u) << *empty.error;
    EXPECT_FALSE(empty.id);
  }
  EXPECT_EQ(images_->uploads(), 1);
  // An id that is no name of the server's reaches no file.
  const auto climbing = Download("../leaderboards");
  EXPECT_EQ(climbing.error.value_or(""), "HTTP/1.1 404 Not Found");
}

TEST_F(FacadeImagesTest, AStoppedImageServerGivesTheClientsError) {
  ASSERT_TRUE(Login());
  images_->Stop();
  const auto up = Upload(Gradient(8, 8));
  EXPECT_EQ(up.error.value_or(""), "Cannot connect to destination host");
  EXPECT_TRUE(log->Contains("Error during upload: Cannot connect to destination host"));
}

}  // namespace

// An id comes from another player's data: whatever it holds, it names one file of the folder.
TEST(ImageTransferTest, TheIdStaysOnePathSegment) {
  const std::string base = "http://h:88";
  const std::pair<std::string, std::string> cases[] = {
      {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
      {"../../admin", "..%2F..%2Fadmin"},
      {"x.jpg?q=1#frag", "x.jpg%3Fq%3D1%23frag"},
      {"a b\\c", "a%20b%5Cc"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& [id, segment] : cases)
    EXPECT_EQ(Zandrel::ImageTransfer::DownloadUrl(base, id), base + "/zandrel/files/" + segment + ".jpg") << id;
}

TEST(ZandrelUtilTest, ImageSquareCutsTheCentre) {
  EXPECT_EQ(Zandrel::ZandrelUtil::ImageSquare(nullptr), nullptr);
  auto tall = std::make_shared<engine::Texture2D>(3, 7);
  tall->SetPixel(1, 2, {9, 9, 9, 255});
  const auto square = Zandrel::ZandrelUtil::ImageSquare(tall);
  EXPECT_EQ(square->width, 3);
  EXPECT_EQ(square->height, 3);
  EXPECT_FALSE(square->mipChain());
  EXPECT_EQ(square->GetPixel(1, 0), (engine::Color32{9, 9, 9, 255}));  // row 2 of the source
  EXPECT_EQ(square->applyCount(), 1);
}
