/*
 * Checks the translated texts, the language preference, and the life of the client's single
 * instance. TranslatorTest points the engine's resource root at a temporary folder holding a
 * Translator.json of its own, while tests on plain EngineTest read the shipped content. State is
 * static, so order matters: the content or the preference has to be in place before the first
 * lookup or the first Instance() call. Runtime::Reset separates two cases within one test.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include "backend/translator_config.h"
#include "backend/velmo_server.h"
#include "core/culture.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "test_support.h"

using backend::TranslatorConfig;
using backend::VelmoServer;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// Swaps the resource root for each test. The root is shared by the whole process, so the old one
// is kept and put back in TearDown, or later tests would look for their content in a deleted
// folder.
class TranslatorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    previousRoot_ = engine::Resources::root();
  }
  void TearDown() override {
    engine::Resources::SetRoot(previousRoot_);
    EngineTest::TearDown();
  }
  void UseContent(const std::string& translatorText) {
    engine::Resources::SetRoot(content_.str());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any lookup can read it.
    std::ofstream(content_.path() / "Translator.json") << translatorText;
  }
  TempDir content_;
  std::string previousRoot_;
};

}  // namespace

TEST_F(TranslatorTest, GetGivesDistinctCopiesOfTheFirstItemAndNoneForMissingKeys) {
  UseContent(R"({"items": [
      {"key": "k", "text": {"En": "first", "Fa": "aval"}},
      {"key": "k", "text": {"En": "second"}},
      "not an item",
      {"key": "other", "text": {"En": "o"}}]})");
  auto a = VelmoServer::Translator::Get("k");
  auto b = VelmoServer::Translator::GetLstring("k");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->English, "first");
  EXPECT_EQ(a->Farsi, "aval");
  // Each lookup hands out its own copy: a change to one reaches neither an earlier copy nor a
  // later lookup.
  a->English = "changed";
  EXPECT_EQ(b->English, "first");
  EXPECT_EQ(VelmoServer::Translator::Get("k")->English, "first");
  // The entry that is not an object is skipped without losing the ones after it.
  EXPECT_EQ(VelmoServer::Translator::Get("other")->English, "o");
  EXPECT_FALSE(VelmoServer::Translator::Get("missing"));
}

TEST_F(TranslatorTest, MissingOrDamagedAssetLeavesNoTexts) {
  // The folder is still empty, which is the missing case. The reset then drops what this lookup
  // left behind, so that the damaged file is really read.
  engine::Resources::SetRoot(content_.str());
  EXPECT_FALSE(VelmoServer::Translator::Get("Common.Ok"));
  engine::Runtime::Reset();
  UseContent("{ damaged");
  EXPECT_FALSE(VelmoServer::Translator::Get("Common.Ok"));
}

TEST_F(EngineTest, ShippedTranslatorHasAllSevenLanguagesForEveryKey) {
  const auto config = TranslatorConfig::Load();
  ASSERT_TRUE(config);
  ASSERT_FALSE(config->items.empty());
  for (const auto& item : config->items)
    for (int lan = 0; lan < 7; ++lan) EXPECT_FALSE(item.text.TextOf(lan)->empty()) << item.key << " " << lan;
  auto welcome = VelmoServer::Translator::Get("Menu.Welcome");
  ASSERT_TRUE(welcome);
  // Fills the placeholder of the text in language 1, which gives the English wording.
  EXPECT_EQ(welcome->ValueFor(1, "Ali"), "Welcome, Ali");
}

TEST_F(EngineTest, LanguageIsReadFromItsPreferenceAtCreation) {
  struct Case {
    const char* stored;
    VelmoServer::Language expected;
    bool error;
  };
  // Names must match exactly: "english" is refused just like "Klingon". Both fall back to Farsi
  // and log one error naming the preference.
  for (const Case& c :
       {Case{"English", VelmoServer::Language::English, false}, Case{"Spanish", VelmoServer::Language::Spanish, false},
        Case{"Klingon", VelmoServer::Language::Farsi, true}, Case{"english", VelmoServer::Language::Farsi, true}}) {
    // The language is read when the instance is created, so each case needs a fresh runtime and
    // must store its preference before calling Instance().
    engine::Runtime::Reset();
    log->Clear();
    engine::PlayerPrefs::SetString(VelmoServer::kLanguagePref, c.stored);
    VelmoServer::Instance();
    EXPECT_EQ(VelmoServer::language(), c.expected) << c.stored;
    EXPECT_EQ(log->Count("velmo_language", engine::LogLevel::Error), c.error ? 1u : 0u) << c.stored;
  }
}

TEST_F(EngineTest, InstanceIsOneObjectAndAPlacedDuplicateDestroysItself) {
  VelmoServer* first = VelmoServer::Instance();
  EXPECT_EQ(VelmoServer::Instance(), first);
  EXPECT_EQ(first->gameObject().name(), "VELMO");
  // The running client's state is its own: a duplicate that is about to go leaves it alone.
  (*VelmoServer::Avatar())["skin"].asString("red");
  VelmoServer::LastVersionAvailable() = 2.5;
  VelmoServer::language() = VelmoServer::Language::English;
  const auto session = first->CurrentSession;
  engine::Object* extra = engine::Object::Create("extra");
  extra->AddComponent<VelmoServer>();
  // Frames have to run before the duplicate is gone; afterwards one component is left and it is
  // the first.
  engine::Loop::Frame(0.01f);
  engine::Loop::Frame(0.01f);
  EXPECT_EQ(engine::Object::FindObjectsOfType<VelmoServer>().size(), 1u);
  EXPECT_EQ(VelmoServer::Instance(), first);
  EXPECT_EQ((*VelmoServer::Avatar())["skin"].asString(), "red");
  EXPECT_EQ(VelmoServer::LastVersionAvailable(), 2.5);
  EXPECT_EQ(VelmoServer::language(), VelmoServer::Language::English);
  EXPECT_EQ(first->CurrentSession, session);
  engine::Object::Destroy(&first->gameObject());
  engine::Loop::Frame(0.01f);
  EXPECT_FALSE(VelmoServer::HasInstance());
  // After the real instance has been destroyed, asking for it makes a new one.
  EXPECT_NE(VelmoServer::Instance(), nullptr);
}

// Wake-up fixes the interface culture to the one the client formats its texts in, whatever the
// device's, and makes the singleton.
TEST_F(EngineTest, WakeupSetsTheInterfaceCultureAndMakesTheInstance) {
  using Velmo::Core::Culture;
  ASSERT_TRUE(Culture::SetDevice("fa-IR"));
  EXPECT_EQ(Culture::UserInterface().name, "fa-IR");  // the device's until set
  EXPECT_FALSE(VelmoServer::HasInstance());
  VelmoServer::Wakeup();
  EXPECT_TRUE(VelmoServer::HasInstance());
  // Compares addresses: it must be the very EnUS object, not just one with the same name.
  EXPECT_EQ(&Culture::UserInterface(), &Culture::EnUS());
  EXPECT_EQ(Culture::Device().name, "fa-IR");  // the device's own is left alone
  // Puts both settings back, so that later tests start with no interface culture set and an en-US
  // device.
  Culture::SetUserInterface(nullptr);
  Culture::SetDevice("en-US");
}
