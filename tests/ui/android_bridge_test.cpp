/*
 * Drives the ui wrappers of AndroidBridge against replaceable plug-in handlers and checks the
 * calls that arrive, the values that come back and the errors that are logged. Two classes share
 * the name: the one in ui is under test, while platform::AndroidBridge holds the handlers, the
 * settings and the opened addresses. One test swaps in recording handlers, others leave the local
 * plug-in in place, and the last makes handlers fail before ResetHandlers brings the local ones
 * back.
 */
#include "ui/android_bridge.h"

#include <gtest/gtest.h>

#include "platform/android_bridge.h"
#include "platform_ui_support.h"
#include "test_support.h"
#include "ui/detail/plugin_helper.h"

using namespace ui;
namespace {

class AndroidBridgeTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    facade.Install();
  }
  // Records every plug-in call (method and arguments) and answers as the local plug-in would.
  void Record(const std::vector<std::string>& methods) {
    // The lambda keeps its own copy of the method name, because it runs long after this loop has
    // ended. It also holds the fixture pointer, so a handler must not be called once the fixture
    // is gone.
    for (const auto& m : methods)
      platform::AndroidBridge::SetHandler(m, [this, m](const std::vector<std::string>& args) {
        // Arguments are joined with a bar: OpenTelegram with "korvask" is kept as
        // "OpenTelegram|korvask", and a call without arguments is the bare method name.
        std::string call = m;
        for (const auto& a : args) call += "|" + a;
        calls.push_back(call);
        if (m == "SetActivity") activity = args.empty() ? "" : args[0];
        // CopyFile and GetOpenUrl get answers of their own, so that a returned plug-in value can
        // be told from the "Error" fallback.
        return platform::BridgeResult::Ok(m == "CopyFile" ? "Done" : m == "GetOpenUrl" ? "link" : "true");
      });
  }
  platform_ui_test::FakeFacade facade;
  std::vector<std::string> calls;
  std::string activity;
};

TEST_F(AndroidBridgeTest, EveryOperationHandsOverTheActivityOnceThenCallsItsMethod) {
  Record({"SetActivity", "OpenEmail", "OpenInstagram", "OpenTelegram", "OpenCafebazaar", "OpenGooglePlay", "CopyFile",
          "GetOpenUrl", "ShareImage", "ShareText", "SignIn", "SignOut"});
  struct Case {
    std::function<void()> call;
    std::string expected;
  };
  // Support with an address puts the account id below a block of empty lines; without one, the
  // second case expects an empty body.
  const std::string body = " \n\n\n\n\n\n\n\n\n AccountId:ACC-0042\n";
  const Case cases[] = {
      {[] { AndroidBridge::Support("help@korvask.example"); }, "OpenEmail|help@korvask.example|KorvaskSupport|" + body},
      {[] { AndroidBridge::Support(); }, "OpenEmail|" + AndroidBridge::supportAddress() + "|FeedBack|"},
      {[] { AndroidBridge::OpenInstagram("korvask"); }, "OpenInstagram|korvask"},
      {[] { AndroidBridge::OpenTelegram("korvask"); }, "OpenTelegram|korvask"},
      {[] { AndroidBridge::OpenCafeBazaarPage("ir.korvask.drift", true); }, "OpenCafebazaar|ir.korvask.drift|true"},
      {[] { AndroidBridge::OpenGooglePlayPage("ir.korvask.drift", false); }, "OpenGooglePlay|ir.korvask.drift|false"},
      {[] { EXPECT_EQ(AndroidBridge::CopyFile("/tmp/a.jpg", "Korvask", "a.jpg"), "Done"); },
       "CopyFile|/tmp/a.jpg|Korvask|a.jpg"},
      {[] { EXPECT_EQ(AndroidBridge::GetOpenUrl(), "link"); }, "GetOpenUrl"},
      {[] { AndroidBridge::ShareImage("/tmp/a.jpg", "title"); }, "ShareImage|/tmp/a.jpg|title"},
      {[] { AndroidBridge::ShareText("come race"); }, "ShareText|come race"},
      {[] { AndroidBridge::LoginGoogle(); }, "SignIn"},
      {[] { AndroidBridge::LogoutGoogle(); }, "SignOut"},
  };
  // The list is emptied before each case, so the exact comparison with two entries also fails on a
  // second SetActivity, a wrong order or an extra call.
  for (const auto& c : cases) {
    calls.clear();
    c.call();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"SetActivity|" + platform::AndroidBridge::CurrentActivity(), c.expected}));
  }
  calls.clear();
  // LoginGoogle has run by now, but against a recording handler that stores no account, so the
  // mail still reads empty.
  EXPECT_EQ(AndroidBridge::GetString("mail"), "");
  EXPECT_TRUE(calls.empty());  // a field read hands nothing over
}

TEST_F(AndroidBridgeTest, MyketPagesOpenByAViewIntent) {
  // The flag picks the page: true opens the comment page, false the details page.
  AndroidBridge::OpenMyket("ir.korvask.drift", true);
  AndroidBridge::OpenMyket("ir.korvask.drift", false);
  EXPECT_EQ(platform::AndroidBridge::OpenedUrls(),
            (std::vector<std::string>{"myket://comment?id=ir.korvask.drift", "myket://details?id=ir.korvask.drift"}));
}

TEST_F(AndroidBridgeTest, TheLocalPluginSendsMailAndSignsIn) {
  AndroidBridge::Support("help@korvask.example");
  // The local plug-in writes mail to a file of JSON lines; the size check stops the test before
  // lines[0] is read from an empty list.
  const auto lines = platform_ui_test::JsonLines(platform::AndroidBridge::kOutboxFile);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["body"], " \n\n\n\n\n\n\n\n\n AccountId:ACC-0042\n");

  platform::AndroidBridge::settings().signInMail = "racer@korvask.example";
  platform::AndroidBridge::settings().signInId = "77";
  AndroidBridge::LoginGoogle();
  EXPECT_EQ(AndroidBridge::GetString("mail"), "racer@korvask.example");
  EXPECT_EQ(AndroidBridge::GetString("id"), "77");
  // PluginHelper works on the same signed-in state: its logout empties the mail that
  // AndroidBridge::LoginGoogle filled, and its login brings the id back.
  PluginHelper::LogoutGoogle();
  EXPECT_EQ(AndroidBridge::GetString("mail"), "");
  PluginHelper::LoginGoogle();
  EXPECT_EQ(AndroidBridge::GetString("id"), "77");
}

TEST_F(AndroidBridgeTest, AFailingPluginCallIsLoggedAndAnsweredWithTheFallback) {
  // The exception must not escape the wrapper: its text goes to the log and the caller gets
  // "Error".
  platform::AndroidBridge::SetHandler("CopyFile", [](const std::vector<std::string>&) -> platform::BridgeResult {
    throw std::runtime_error("gallery unavailable");
  });
  platform::AndroidBridge::SetHandler("GetOpenUrl", {});  // the method is missing
  EXPECT_EQ(AndroidBridge::CopyFile("/tmp/a.jpg", "Korvask", "a.jpg"), "Error");
  EXPECT_EQ(AndroidBridge::GetOpenUrl(), "Error");
  EXPECT_TRUE(log->Contains("gallery unavailable"));
  EXPECT_TRUE(log->Contains("no such operation: GetOpenUrl"));

  std::vector<std::string> reached;
  // When SetActivity fails, the operation itself must be skipped. ShareText has a working handler
  // here, yet it is not reached.
  platform::AndroidBridge::SetHandler(
      "SetActivity", [](const std::vector<std::string>&) { return platform::BridgeResult::Fail("no activity"); });
  platform::AndroidBridge::SetHandler("ShareText", [&](const std::vector<std::string>& a) {
    reached.push_back(a[0]);
    return platform::BridgeResult::Ok();
  });
  AndroidBridge::ShareText("never sent");
  EXPECT_TRUE(reached.empty());
  EXPECT_TRUE(log->Contains("AndroidBridge ShareText: SetActivity failed"));
  // One error for each failed call: the throwing CopyFile, the absent GetOpenUrl and the refused
  // SetActivity.
  EXPECT_EQ(log->Count("", engine::LogLevel::Error), 3u);

  // This also removes the failing SetActivity, so the "Error" below comes from the source file
  // that does not exist.
  platform::AndroidBridge::ResetHandlers();
  EXPECT_EQ(AndroidBridge::CopyFile("/no/such/file.jpg", "Korvask", "x.jpg"), "Error");  // the local plug-in refuses
}

}  // namespace
