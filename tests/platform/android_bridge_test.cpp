#include "platform/android_bridge.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"
#include "test_support.h"

using platform::AndroidBridge;
using platform_test::DataFile;
using platform_test::JsonLines;

namespace {

class AndroidPluginTest : public testing_support::EngineTest {
 protected:
  void SetActivity() { ASSERT_TRUE(AndroidBridge::CallStatic("SetActivity", {"VelmoActivity"}).success); }
};

TEST_F(AndroidPluginTest, MethodsNeedTheActivityFirst) {
  // The calls carry no arguments, yet the error is about the activity, so that check comes before
  // the arguments are looked at.
  for (const char* op : {"OpenEmail", "ShareText", "OpenGooglePlay", "CopyFile", "GetOpenUrl", "SignIn"}) {
    const auto result = AndroidBridge::CallStatic(op, {});
    EXPECT_FALSE(result.success) << op;
    EXPECT_NE(result.error.find("no activity"), std::string::npos) << op;
  }
  // Setting the activity needs its name, so even this call fails without arguments.
  EXPECT_FALSE(AndroidBridge::CallStatic("SetActivity", {}).success);
  EXPECT_FALSE(std::filesystem::exists(DataFile(AndroidBridge::kOutboxFile)));
}

TEST_F(AndroidPluginTest, MailAndSharesAreWrittenToTheOutboxAndPagesRecorded) {
  SetActivity();
  ASSERT_TRUE(AndroidBridge::CallStatic("OpenEmail", {"help@korvask.example", "FeedBack", "hi\n"}).success);
  ASSERT_TRUE(AndroidBridge::CallStatic("ShareText", {"join me"}).success);
  // Sharing an image requires an existing file, so one is written first. Its content is not a real
  // picture and does not need to be.
  platform_test::WriteText(DataFile("shot.png"), "png");
  ASSERT_TRUE(AndroidBridge::CallStatic("ShareImage", {DataFile("shot.png").string(), "Korvask"}).success);
  EXPECT_EQ(AndroidBridge::CallStatic("OpenCafebazaar", {"ir.korvask.drift", "true"}).value, "true");
  EXPECT_TRUE(AndroidBridge::CallStatic("OpenGooglePlay", {"ir.korvask.drift", "false"}).success);
  EXPECT_TRUE(AndroidBridge::CallStatic("OpenInstagram", {"korvask"}).success);
  EXPECT_TRUE(AndroidBridge::CallStatic("OpenTelegram", {"korvask_chat"}).success);
  EXPECT_TRUE(AndroidBridge::StartActivity(AndroidBridge::kViewAction, "myket://details?id=ir.korvask.drift").success);

  const auto lines = JsonLines(AndroidBridge::kOutboxFile);
  // Eight successful calls leave eight lines. The mail and the two shares open no page, which is
  // why the list of URLs below has only five entries.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0]["op"], "OpenEmail");
  EXPECT_EQ(lines[0]["to"], "help@korvask.example");
  EXPECT_EQ(lines[0]["subject"], "FeedBack");
  EXPECT_EQ(lines[0]["body"], "hi\n");
  EXPECT_EQ(lines[0]["activity"], "VelmoActivity");
  EXPECT_EQ(lines[1]["text"], "join me");
  EXPECT_EQ(lines[2]["title"], "Korvask");
  // The store calls turn a package name into a store link, and the social ones turn an account
  // name into a page address. StartActivity passes its address through unchanged.
  EXPECT_EQ(AndroidBridge::OpenedUrls(),
            (std::vector<std::string>{"bazaar://comment?id=ir.korvask.drift", "market://details?id=ir.korvask.drift",
                                      "https://instagram.com/_u/korvask", "https://t.me/korvask_chat",
                                      "myket://details?id=ir.korvask.drift"}));
}

TEST_F(AndroidPluginTest, BadArgumentsFailWithoutSending) {
  SetActivity();
  struct Case {
    const char* op;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"OpenEmail", {"", "s", "b"}},                      // no address
      {"OpenEmail", {"a@b.c", "s"}},                      // too few
      {"ShareImage", {"/no/such/picture.png", "title"}},  // nothing to share
      {"OpenGooglePlay", {"", "false"}},
      {"OpenInstagram", {}},
  };
  // The activity is set, so each failure here comes from the arguments.
  for (const auto& c : cases) EXPECT_FALSE(AndroidBridge::CallStatic(c.op, c.args).success) << c.op;
  // Only the view action is accepted, and the second call shows that it also needs a non-empty
  // address.
  EXPECT_FALSE(AndroidBridge::StartActivity("android.intent.action.SEND", "myket://x").success);
  EXPECT_FALSE(AndroidBridge::StartActivity(AndroidBridge::kViewAction, "").success);
  // Arguments are checked before anything is written, so not even an empty outbox file appears.
  EXPECT_FALSE(std::filesystem::exists(DataFile(AndroidBridge::kOutboxFile)));
  EXPECT_TRUE(AndroidBridge::OpenedUrls().empty());
}

TEST_F(AndroidPluginTest, CopyFileCopiesIntoTheGalleryAndStaysInIt) {
  SetActivity();
  platform_test::WriteText(DataFile("capture.jpg"), "jpeg bytes");
  const std::string source = DataFile("capture.jpg").string();
  // Success is reported through the text "Done", and the copy lands in the named folder below the
  // gallery.
  EXPECT_EQ(AndroidBridge::CallStatic("CopyFile", {source, "Korvask", "car.jpg"}).value, "Done");
  std::ifstream copy(DataFile(std::string(AndroidBridge::kGalleryFolder) + "/Korvask/car.jpg"));
  std::string text;
  std::getline(copy, text);
  EXPECT_EQ(text, "jpeg bytes");

  // Folder and file name must each be a single, non-empty path part. The cases cover parent steps
  // in either one, a nested folder and empty names.
  for (const auto& [folder, name] : std::vector<std::pair<std::string, std::string>>{{"..", "x.jpg"},
                                                                                     {"Korvask", "../../x.jpg"},
                                                                                     {"a/b", "x.jpg"},
                                                                                     {"Korvask", ""},
                                                                                     {"", "x.jpg"},
                                                                                     {"Korvask", ".."}}) {
    const auto result = AndroidBridge::CallStatic("CopyFile", {source, folder, name});
    EXPECT_FALSE(result.success) << folder << " " << name;
  }
  // With a gallery one level below the data folder, the folder ".." and the name "../../x.jpg"
  // would both end up at this path.
  EXPECT_FALSE(std::filesystem::exists(DataFile("x.jpg")));
  EXPECT_FALSE(AndroidBridge::CallStatic("CopyFile", {DataFile("missing.jpg").string(), "Korvask", "m.jpg"}).success);
}

TEST_F(AndroidPluginTest, SignInAnswersFromTheSettingsAndLaunchLinkToo) {
  SetActivity();
  EXPECT_EQ(AndroidBridge::GetStaticField("mail"), "");
  // An unknown field gives no value at all, while a known field that has not been filled gives an
  // empty text.
  EXPECT_EQ(AndroidBridge::GetStaticField("nickname"), std::nullopt);
  // The call succeeds even with no account on the device, so success alone does not mean that
  // someone signed in. The caller has to look at the mail field.
  EXPECT_TRUE(AndroidBridge::CallStatic("SignIn").success);
  EXPECT_EQ(AndroidBridge::GetStaticField("mail"), "");  // no account on the device

  AndroidBridge::settings().signInMail = "racer@korvask.example";
  AndroidBridge::settings().signInId = "10987";
  AndroidBridge::settings().openUrl = "https://korvask.example/korvaskinvite?code=AB12";
  // The same operation can also be called on the activity and fills the same static fields.
  EXPECT_TRUE(AndroidBridge::CallActivity("SignIn").success);
  EXPECT_EQ(AndroidBridge::GetStaticField("mail"), "racer@korvask.example");
  EXPECT_EQ(AndroidBridge::GetStaticField("id"), "10987");
  // The sign-in service's proof of that identity, under the key of the settings.
  const std::string proof = AndroidBridge::GetStaticField("proof").value_or("");
  EXPECT_TRUE(platform::SignInProof::Check(platform::SignInProof::kDefaultKey, "racer@korvask.example", "10987", proof));
  // The proof depends on both the key and the identity: another key, or the id 10988 in place of
  // 10987, makes the check fail.
  EXPECT_FALSE(platform::SignInProof::Check("another key", "racer@korvask.example", "10987", proof));
  EXPECT_FALSE(platform::SignInProof::Check(platform::SignInProof::kDefaultKey, "racer@korvask.example", "10988", proof));
  EXPECT_EQ(AndroidBridge::CallStatic("GetOpenUrl").value, "https://korvask.example/korvaskinvite?code=AB12");
  EXPECT_TRUE(AndroidBridge::CallStatic("SignOut").success);
  // Signing out empties the fields but leaves them readable, so they return empty text and not a
  // missing value.
  EXPECT_EQ(AndroidBridge::GetStaticField("id"), "");
  EXPECT_EQ(AndroidBridge::GetStaticField("proof"), "");

  engine::Runtime::Reset();  // a new run: no activity, no account, no launch link
  // The reset also drops the activity, so this call fails until one is set again. After that it
  // succeeds with an empty link, because the settings were cleared as well.
  EXPECT_FALSE(AndroidBridge::CallStatic("GetOpenUrl").success);
  SetActivity();
  EXPECT_EQ(AndroidBridge::CallStatic("GetOpenUrl").value, "");
}

}  // namespace
