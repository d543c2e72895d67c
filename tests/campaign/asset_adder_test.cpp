// The reward fly-in: ten icons and one counter that counts to the amount, all gone after their
// lifetimes, and no balance touched.
#include <gtest/gtest.h>

#include "campaign/asset_adder.h"
#include "engine/loop.h"
#include "engine/sprite.h"
#include "frontend/header_menu.h"
#include "test_support.h"

using campaign::AddedItemAnimator;
using campaign::AssetAddedCounter;
using campaign::AssetAdder;

namespace {

// Plays reward effects in fixed steps of 1/60 s and inspects what is alive in the scene at chosen
// moments. AddAsset starts a fly-in, Run moves game time on, and Icons and Counters count the live
// animators and counters. The rows of a table share one AssetAdder, so a row has to run until its
// own effects are gone before the next begins. The pack icon is driven directly through its
// progress value.
class AssetAdderTest : public testing_support::EngineTest {
 protected:
  static size_t Icons(const char* name) {
    size_t n = 0;
    for (auto* a : engine::Object::FindObjectsOfType<AddedItemAnimator>()) n += a->gameObject().name() == name;
    return n;
  }
  // Game seconds, frame by frame.
  static void Run(double seconds) {
    // The product is truncated, so a span that is not a whole number of frames loses its last
    // part. Run(1.0 / 60.0) is one frame.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine::Loop::Frame(1.0f / 60.0f);
  }
  static size_t Counters() { return engine::Object::FindObjectsOfType<AssetAddedCounter>().size(); }
};

TEST_F(AssetAdderTest, TenIconsAndACounterThatReachesTheAmountThenAllLeave) {
  auto* adder = engine::Object::Create("Adder")->AddComponent<AssetAdder>();
  auto* end = engine::Object::Create("End");
  end->transform().set_position({0, 10, 0});
  // One end point serves both rows, coins and gems alike.
  adder->posCoinGem = end;
  struct Row {
    AssetAdder::AddingAssetType type;
    int count;
    // The gem row adds 0 and still expects ten icons and the text "+ 0": the number of icons does
    // not follow the amount.
    const char* icon;
  } rows[] = {{AssetAdder::AddingAssetType::coin, 1250, "CoinIcon"}, {AssetAdder::AddingAssetType::gem, 0, "GemIcon"}};
  for (const Row& r : rows) {
    adder->AddAsset(r.type, r.count);
    Run(1.0);
    EXPECT_EQ(Icons(r.icon), 10u);
    const auto counters = engine::Object::FindObjectsOfType<AssetAddedCounter>();
    ASSERT_EQ(counters.size(), 1u);
    Run(1.5);
    // The pointer was taken 1.5 s earlier, so the counter must still be alive here, 2.5 s after
    // AddAsset.
    EXPECT_EQ(counters[0]->text, "+ " + std::to_string(r.count));
    // At 5.5 s everything has left, which also lets the next row find exactly one counter.
    Run(3.0);
    EXPECT_EQ(Icons(r.icon), 0u);
    EXPECT_EQ(Counters(), 0u);
  }
}

}  // namespace

namespace {

TEST_F(AssetAdderTest, AnXpEffectShowsTheProfileStripAndPutsItBackAfterTheIcons) {
  engine::Object* headerObj = engine::Object::Create("Header");
  headerObj->SetActive(false);
  auto* header = headerObj->AddComponent<frontend::HeaderMenu>();
  header->profileView = engine::Object::Create("Profile");
  header->darkProfileBg = engine::Object::Create("DarkBg");
  // Activated after both views are assigned, so whatever runs on activation finds them set.
  headerObj->SetActive(true);
  auto* adder = engine::Object::Create("Adder")->AddComponent<AssetAdder>();
  adder->posXp = header->profileView;
  struct Row {
    bool shownBefore;
    // The dark background appears just when the strip had to be switched on for the effect; a
    // strip already shown keeps its look.
    bool darkDuring;
  } rows[] = {{false, true}, {true, false}};
  for (const Row& r : rows) {
    header->profileView->SetActive(r.shownBefore);
    header->darkProfileBg->SetActive(false);
    adder->AddAsset(AssetAdder::AddingAssetType::xp, 40);
    Run(0.1);
    EXPECT_TRUE(header->profileView->activeSelf()) << r.shownBefore;
    EXPECT_EQ(header->darkProfileBg->activeSelf(), r.darkDuring) << r.shownBefore;
    Run(2.7);  // the tenth icon comes about 0.5 s in; 2.5 s later the strip is put back
    Run(0.9);  // its hide animation
    EXPECT_EQ(header->profileView->activeSelf(), r.shownBefore) << r.shownBefore;
    EXPECT_FALSE(header->darkProfileBg->activeSelf()) << r.shownBefore;
    Run(3.0);
  }
}

TEST_F(AssetAdderTest, APackIconRevealsItsSpritesInOrder) {
  auto* icon = engine::Object::Create("Pack")->AddComponent<campaign::CoinPackAnimate>();
  for (int k = 0; k < 4; ++k)
    icon->renderers.push_back(engine::Object::Create("Sprite")->AddComponent<engine::SpriteRenderer>());
  struct Row {
    float progress;
    // Four sprites share the progress, a quarter each: 0.3 * 4 = 1.2 gives one full sprite and a
    // second at alpha 0.2. At 0.5 the third stands at exactly 0 and is disabled, not drawn
    // transparent.
    std::vector<float> alphas;  // -1: hidden
  } rows[] = {{0.0f, {-1, -1, -1, -1}}, {1.0f, {1, 1, 1, 1}}, {0.5f, {1, 1, -1, -1}}, {0.3f, {1, 0.2f, -1, -1}}};
  for (const Row& r : rows) {
    icon->progress = r.progress;
    Run(1.0 / 60.0);
    for (size_t k = 0; k < 4; ++k) {
      auto* sprite = icon->renderers[k].get();
      if (r.alphas[k] < 0) {
        EXPECT_FALSE(sprite->enabled()) << r.progress << " #" << k;
      } else {
        EXPECT_TRUE(sprite->enabled()) << r.progress << " #" << k;
        EXPECT_NEAR(sprite->color.a, r.alphas[k], 1e-5) << r.progress << " #" << k;
      }
    }
  }
}

}  // namespace
