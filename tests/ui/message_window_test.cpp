// The message window: its buttons call the caller's handler by name and close it, and the
// pages' back key is off exactly while it is open.
#include "ui/message_window.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/page.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

// Builds one window button: a 1x1 collider, a child text mesh and a BTN that uses it as its label.
// The window and its root are never moved, so the local position given here is also the point a
// test taps.
BTN* MakeWindowButton(Object* parent, const std::string& name, Vector3 pos) {
  Object* o = Child(parent, name);
  o->transform().set_localPosition(pos);
  o->AddComponent<BoxCollider2D>()->size = {1, 1, 0};
  auto* label = Child(o, "label")->AddComponent<TextMesh>();
  auto* b = o->AddComponent<BTN>();
  b->textMesh = label;
  b->SetText("old label");
  return b;
}

class MessageWindowTest : public testing_support::EngineTest {
 protected:
  // The window object stays inactive until its view, text and buttons are wired, so that it wakes
  // up complete; waking it first would start it with parts not yet set. The root is hidden
  // beforehand, so a test starts with a closed window.
  void SetUp() override {
    EngineTest::SetUp();
    MakeUICamera();
    Object* o = Object::Create("MessageWindow");
    o->SetActive(false);
    window = o->AddComponent<MessageWindow>();
    auto* anim = o->AddComponent<Animation>();
    anim->playAutomatically = false;
    // Both clips last 0.8 s, which sets the waits in the tests: 0.85 s is just past the end of an
    // opening or a closing.
    anim->AddClip("TutorialShow", 0.8f);
    anim->AddClip("TutorialHide", 0.8f);
    Object* root = Child(o, "root");
    window->rootView = root;
    Object* desc = Child(root, "desc");
    desc->AddComponent<TextMesh>();
    window->descText = desc->AddComponent<CustomTextMesh>();
    window->okBtn = MakeWindowButton(root, "ok", {0, -1, 0});
    window->yesBtn = MakeWindowButton(root, "yes", {-2, -1, 0});
    window->noBtn = MakeWindowButton(root, "no", {2, -1, 0});
    root->SetActive(false);
    o->SetActive(true);

    Object* po = Object::Create("Page");
    page = po->AddComponent<Page>();
    page->rootView = Child(po, "root");
    page->visible = true;
    pageReceiver = po->AddComponent<HandlerLog>();
    target = MakeReceiver("target");
    Frames(2);
  }
  MessageWindow* window = nullptr;
  Page* page = nullptr;
  HandlerLog* pageReceiver = nullptr;
  HandlerLog* target = nullptr;
};

class BackCounter : public Page {
 public:
  int backs = 0;
  // Leaves out Page::Back(), so the page is not hidden and a later key press can still reach it.
  void Back() override { ++backs; }
};

}  // namespace

TEST_F(MessageWindowTest, OkCallsTheTargetOnceAndClosesTheWindow) {
  ASSERT_EQ(MessageWindow::p(), window);
  Page::set_backWork(true);
  window->Show(MessageWindow::MessageWindowType::ok, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
  window->SetOkBtn("", &target->gameObject(), "OnOk");
  EXPECT_FALSE(Page::backWork());
  EXPECT_TRUE(window->rootView->activeSelf());
  EXPECT_EQ(window->descText->GetText(), "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85");
  EXPECT_EQ(window->okBtn->textMesh->text, "old label");  // an empty label keeps the old one
  // Buttons appear only when the 0.8 s opening has ended, so the ok button is still off here and
  // on after 0.85 s.
  EXPECT_FALSE(window->okBtn->gameObject().activeSelf());
  Seconds(0.85);
  EXPECT_TRUE(window->okBtn->gameObject().activeSelf());
  EXPECT_FALSE(window->yesBtn->gameObject().activeSelf());

  Tap({0, -1, 0});
  Seconds(0.1);
  ASSERT_EQ(target->Names(), std::vector<std::string>{"OnOk"});
  EXPECT_TRUE(Page::backWork());  // at once, before the window has gone
  EXPECT_TRUE(window->rootView->activeSelf());
  EXPECT_FALSE(window->isActive);
  Seconds(0.85);
  EXPECT_FALSE(window->rootView->activeSelf());
  EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(MessageWindowTest, TheBackKeyIsDeadWhileTheWindowIsOpen) {
  Object* o = Object::Create("Counter");
  auto* counter = o->AddComponent<BackCounter>();
  counter->rootView = Child(o, "root");
  counter->visible = true;
  Frames(2);
  Page::set_backWork(true);
  window->Show(MessageWindow::MessageWindowType::yes_no, "?");
  window->SetYesNoBtn("yes", "no", &target->gameObject(), "OnOk", "NoSuchHandler");
  Seconds(1.0);
  TapKey("escape");
  Frames();
  EXPECT_EQ(counter->backs, 0);
  EXPECT_EQ(window->yesBtn->textMesh->text, "yes");
  // A target without the named handler: an error report, and the window still closes.
  Tap({2, -1, 0});
  Seconds(0.2);
  EXPECT_TRUE(target->calls.empty());
  EXPECT_EQ(log->Count("NoSuchHandler", LogLevel::Error), 1u);
  EXPECT_FALSE(window->isActive);
  // The same key that left the count at 0 now raises it to 1: a failed handler call must still
  // give the back key back.
  TapKey("escape");
  Frames();
  EXPECT_EQ(counter->backs, 1);
}

TEST_F(MessageWindowTest, HideWithoutAnimationClosesAtOnce) {
  window->Show(MessageWindow::MessageWindowType::ok, "");
  // No time passes between this call and the checks, so the view must be hidden and the back key
  // restored inside Hide(false) itself.
  window->Hide(false);
  EXPECT_FALSE(window->rootView->activeSelf());
  EXPECT_TRUE(Page::backWork());
}

TEST_F(MessageWindowTest, OpenedAgainWhileClosingItStaysOpen) {
  Page::set_backWork(true);
  window->Show(MessageWindow::MessageWindowType::yes_no, "?");
  window->SetYesNoBtn("", "", &target->gameObject(), "OnOk", "OnOk");
  Seconds(0.85);
  Tap({2, -1, 0});  // no: the window starts closing
  // After this wait the 0.8 s closing has about 0.5 s left to run. The 1 s wait further down
  // passes that point, where a closing that was not cancelled would hide the reopened window.
  Seconds(0.3);
  ASSERT_FALSE(window->isActive);
  window->Show(MessageWindow::MessageWindowType::ok, "again");
  window->SetOkBtn("", &target->gameObject(), "OnOk");
  Seconds(1.0);  // past the end of the first close
  EXPECT_TRUE(window->isActive);
  EXPECT_TRUE(window->rootView->activeSelf());
  EXPECT_TRUE(window->okBtn->gameObject().activeSelf());
  EXPECT_FALSE(window->noBtn->gameObject().activeSelf());
  EXPECT_FALSE(Page::backWork());
  // Closed again before its buttons came up: they stay hidden while it goes.
  window->Show(MessageWindow::MessageWindowType::ok, "third");
  // Hide comes in the same frame as Show, so the opening never gets to turn the ok button on. The
  // 0.85 s wait covers that moment as well as the end of the closing.
  window->Hide(true);
  Seconds(0.85);
  EXPECT_FALSE(window->rootView->activeSelf());
  EXPECT_FALSE(window->okBtn->gameObject().activeSelf());
}
