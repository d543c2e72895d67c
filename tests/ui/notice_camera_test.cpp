// Toasts, the banner queue, count badges and the menu camera's spring.
#include "core/util_old.h"
#include "ui/budget_count.h"
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/main_menu_camera.h"
#include "ui/notif_manager.h"
#include "ui/shadow_text.h"
#include "ui/toast_manager.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

// Each run of the lambda builds a new toast, with the plain TextMesh added before the
// CustomTextMesh that works on it.
ObjectTemplate ToastTemplate() {
  return ObjectTemplate([] {
    Object* o = Object::Create("Toast");
    auto* t = o->AddComponent<Toast>();
    Object* label = Child(o, "text");
    label->AddComponent<TextMesh>();
    t->text = label->AddComponent<CustomTextMesh>();
    return o;
  });
}

// Makes banners whose NotifAnim clip lasts length seconds, which is how long a banner holds its
// turn in the queue. With flags set it builds a NotifFlagDone with three hidden flags, otherwise a
// plain Notif. Both end up in n, so view, title and text are wired once for either kind, and the
// object is activated only when that is done.
ObjectTemplate BannerTemplate(float length, bool flags = false) {
  return ObjectTemplate([length, flags] {
    Object* o = Object::Create("Banner");
    o->SetActive(false);
    auto* anim = o->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->AddClip("NotifAnim", length);
    Notif* n = nullptr;
    if (flags) {
      auto* f = o->AddComponent<NotifFlagDone>();
      f->flagDoneColor = Color(0, 1, 0, 1);
      for (int i = 0; i < 3; ++i) {
        Object* flag = Child(o, "flag" + std::to_string(i));
        flag->SetActive(false);
        // The sprite sits on a child called Flag, which the flag test looks up by that name to
        // read the colour.
        Child(flag, "Flag")->AddComponent<SpriteRenderer>();
        auto* fa = flag->AddComponent<Animation>();
        fa->playAutomatically = false;
        fa->AddClip("FlagTurnOn", 0.5f);
        f->flags.emplace_back(flag);
      }
      n = f;
    } else {
      n = o->AddComponent<Notif>();
    }
    n->root = Child(o, "view");
    Object* title = Child(n->root.get(), "title");
    title->AddComponent<TextMesh>();
    n->titleTXT = title->AddComponent<CustomTextMesh>();
    Object* desc = Child(n->root.get(), "desc");
    desc->AddComponent<TextMesh>();
    n->descTXT = desc->AddComponent<CustomTextMesh>();
    o->SetActive(true);
    return o;
  });
}

// The scenes of the game hold the helper that keeps the step lengths the springs use.
class NoticeTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Object::Create("Util_old")->AddComponent<Velmo::Core::Util_old>();
  }
};

}  // namespace

TEST_F(NoticeTest, ToastsShowInTheMiddleOfTheViewForTwoSeconds) {
  Camera* cam = MakeUICamera();
  // An off-centre camera shows that a toast takes x and y from the view; with the camera at the
  // origin a fixed position would pass too.
  cam->transform().set_position({3, 4, -10});
  Object* m = Object::Create("Toasts");
  m->SetActive(false);
  m->AddComponent<ToastManager>()->toastTemplate = ToastTemplate();
  m->SetActive(true);
  ToastManager::Show("first");
  Seconds(0.5);
  ToastManager::Show("\xD8\xA8\xD8\xA8");
  auto toasts = Object::FindObjectsOfType<Toast>();
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[0]->transform().position(), Vector3(3, 4, -1));
  EXPECT_EQ(toasts[1]->transform().position(), Vector3(3, 4, -1));
  EXPECT_EQ(toasts[1]->text->GetTextMesh()->text, Farsi_old::ToFarsi_old(std::string("\xD8\xA8\xD8\xA8")));
  // After this wait the first toast is 0.5 + 1.55 = 2.05 s old and gone, the second only 1.55 s.
  // Another 0.5 s brings the second to 2.05 s.
  Seconds(1.55);
  EXPECT_EQ(Object::FindObjectsOfType<Toast>().size(), 1u);
  Seconds(0.5);
  EXPECT_TRUE(Object::FindObjectsOfType<Toast>().empty());

  // A second manager (the scene loaded again) removes itself; the first stays for the run.
  ToastManager* first = ToastManager::p();
  Object::Create("Toasts")->AddComponent<ToastManager>();
  Frames();
  EXPECT_EQ(Object::FindObjectsOfType<ToastManager>().size(), 1u);
  EXPECT_EQ(ToastManager::p(), first);
  EXPECT_EQ(ToastManager::p()->gameObject().sceneHandle(), SceneManager::kPersistentScene);
}

TEST_F(NoticeTest, BannersShowOneAfterTheOtherForTheirAnimation) {
  Object* o = Object::Create("Notifs");
  o->SetActive(false);
  auto* m = o->AddComponent<NotifManager>();
  m->defaultNotif = BannerTemplate(0.5f);
  m->perfectStart = BannerTemplate(0.3f);
  m->root = Child(o, "root");
  m->root->transform().set_position({0, 2, 0});
  o->SetActive(true);
  NotifManager::ShowNotif("title", "text");
  NotifManager::ShowPerfectStart();
  NotifManager::ShowNotif("again", "");
  ASSERT_EQ(m->notifs.size(), 3u);
  // Raw pointers into the queue: each is read only while its banner is still queued, as finished
  // banners are taken out.
  Notif* first = m->notifs[0].get();
  Notif* second = m->notifs[1].get();
  EXPECT_EQ(first->titleTXT->GetText(), "title");
  EXPECT_EQ(first->transform().position(), Vector3(0, 2, 0));
  EXPECT_FALSE(first->root->activeSelf());  // waits hidden
  Frames(2);                                // the first physics step
  EXPECT_TRUE(first->showing);
  EXPECT_FALSE(second->showing);
  // Timeline from the first physics step: the first banner runs to about 0.5 s, so at 0.45 s the
  // second still waits and at 0.55 s it shows. It needs 0.3 s and is gone at 0.9 s, when only the
  // third is left. That one ends near 1.3 s, before the last check at 1.5 s.
  Seconds(0.45);
  EXPECT_FALSE(second->showing);
  EXPECT_FLOAT_EQ(second->time, 0.0f);  // counts only while showing
  Seconds(0.1);
  EXPECT_TRUE(second->showing);
  Seconds(0.35);
  EXPECT_EQ(m->notifs.size(), 1u);
  Seconds(0.6);
  EXPECT_TRUE(m->notifs.empty());
}

TEST_F(NoticeTest, TheThirdFlagShowsTwoDoneAndTurnsTheThirdOn) {
  Object* o = Object::Create("Notifs");
  o->SetActive(false);
  auto* m = o->AddComponent<NotifManager>();
  m->notifFlagDone = BannerTemplate(0.5f, true);
  o->SetActive(true);
  // No frame runs between these calls and the checks, so a banner's flags are set up when it is
  // queued, not when its turn comes. Each call adds one to flagCount, which makes the third banner
  // stand for three flags: two done and one turning on.
  NotifManager::ShowFlagAdded();
  NotifManager::ShowFlagAdded();
  NotifManager::ShowFlagAdded();
  auto* third = dynamic_cast<NotifFlagDone*>(m->notifs[2].get());
  ASSERT_NE(third, nullptr);
  auto color = [&](int i) {
    return third->flags[i]->transform().Find("Flag")->gameObject().GetComponent<SpriteRenderer>()->color;
  };
  EXPECT_EQ(color(0), Color(0, 1, 0, 1));
  EXPECT_EQ(color(1), Color(0, 1, 0, 1));
  EXPECT_EQ(color(2), Color::white());
  EXPECT_TRUE(third->flags[2]->GetComponent<Animation>()->IsPlaying("FlagTurnOn"));
  // A fourth flag beyond the template's three is clamped, not a crash.
  NotifManager::ShowFlagAdded();
  // The count itself goes on to 4; the clamp does not touch it.
  EXPECT_EQ(m->flagCount, 4);
  EXPECT_EQ(m->notifs.size(), 4u);
}

TEST_F(NoticeTest, BadgesShowCountsAndPopIn) {
  Object* s = Object::Create("simple");
  auto* simple = s->AddComponent<SimpleBudget>();
  Object* label = Child(s, "label");
  label->AddComponent<TextMesh>();
  simple->txt = label->AddComponent<ShadowText>();
  // 99 is the largest count written in full: 100 gives "99+", and 0 hides the whole object.
  simple->SetCount(100);
  EXPECT_EQ(simple->txt->text(), "99+");
  simple->SetCount(99);
  EXPECT_EQ(simple->txt->text(), "99");
  simple->SetCount(0);
  EXPECT_FALSE(s->activeSelf());

  Object* b = Object::Create("badge");
  b->SetActive(false);
  auto* badge = b->AddComponent<BudgetCount>();
  badge->root = Child(b, "view");
  Object* text = Child(badge->root.get(), "text");
  text->AddComponent<TextMesh>();
  badge->txt = text->AddComponent<CustomTextMesh>();
  badge->lightGlow = Child(b, "glow");
  auto* glow = badge->lightGlow->AddComponent<Animation>();
  glow->playAutomatically = false;
  glow->AddClip("Glow", 0.2f);
  b->SetActive(true);
  EXPECT_EQ(badge->root->transform().localScale(), Vector3(0.0f));  // pops in
  badge->Set("0");
  Seconds(0.5);
  // Half a second with "0" leaves the scale near zero: the badge treats that text as nothing to
  // show.
  EXPECT_LT(badge->root->transform().localScale().x, 0.01f);
  EXPECT_FALSE(badge->lightGlow->activeSelf());
  badge->Set("5");
  Seconds(1.0);
  EXPECT_NEAR(badge->root->transform().localScale().x, 1.0f, 0.1f);
  EXPECT_TRUE(badge->lightGlow->activeSelf());
  // This makes 4.2 s since Set("5"), and 4.2 / 2 = 2.1, so the glow has played twice.
  Seconds(3.2);
  EXPECT_EQ(glow->playHistory().size(), 2u);  // every 2 s while shown
}

TEST_F(NoticeTest, TheMenuCameraSpringsToTheTargetFromItsPoseAtTheRequest) {
  // The cameras made here serve as poses and start disabled; the HandlerLog beside each records
  // the messages sent to it by name.
  auto makeCam = [](const std::string& name, Vector3 pos, float fov) {
    Object* o = Object::Create(name);
    o->transform().set_position(pos);
    auto* c = o->AddComponent<Camera>();
    c->fieldOfView = fov;
    c->set_enabled(false);
    o->AddComponent<HandlerLog>();
    return c;
  };
  Camera* a = makeCam("A", {0, 0, 0}, 40);
  Camera* b = makeCam("B", {10, 0, 0}, 70);
  Object* o = Object::Create("Main");
  o->SetActive(false);
  auto* real = o->AddComponent<Camera>();
  // Starts disabled, so that the enabled check after the first frame proves the request for A
  // switched it on.
  real->set_enabled(false);
  auto* mm = o->AddComponent<MainMenuCamera>();
  mm->targetCamera = a;
  mm->flareCamera = Object::Create("flare")->AddComponent<Camera>();
  o->SetActive(true);
  Frames();
  EXPECT_TRUE(real->enabled());  // a request enables the real camera
  EXPECT_EQ(real->transform().position(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(real->fieldOfView, 40);

  MainMenuCamera::SetCamera(b, 5, 10);
  EXPECT_EQ(b->GetComponent<HandlerLog>()->Names(), std::vector<std::string>{"OnActiveCamera"});
  // The camera being left is told too, with the name of its successor as the argument.
  EXPECT_EQ(a->GetComponent<HandlerLog>()->Names().back(), "OnDeactiveCamera");
  EXPECT_EQ(a->GetComponent<HandlerLog>()->calls.back().arg, "B");
  Seconds(0.2);
  // Kept as the expected start of the move back. The wide bounds prove only that the move is under
  // way between 0 and 10, whatever the exact curve of the spring.
  const float midway = real->transform().position().x;
  EXPECT_GT(midway, 0.5f);
  EXPECT_LT(midway, 9.5f);
  // A new move starts from where the camera stands now.
  MainMenuCamera::SetCamera(a, 5, 10);
  EXPECT_FLOAT_EQ(mm->oldPos.x, midway);
  Seconds(4.0);
  EXPECT_NEAR(real->transform().position().x, 0.0f, 0.05f);
  EXPECT_NEAR(mm->flareCamera->fieldOfView, real->fieldOfView, 1e-5);
  // Speed 5 on the current target does nothing; a jump (-1) still tells both cameras.
  const size_t told = a->GetComponent<HandlerLog>()->calls.size();
  MainMenuCamera::SetCamera(a, 5, 10);
  EXPECT_EQ(a->GetComponent<HandlerLog>()->calls.size(), told);
  MainMenuCamera::SetCamera(a);
  // A is both the camera left and the camera entered, so one jump adds two calls to its log.
  EXPECT_EQ(a->GetComponent<HandlerLog>()->calls.size(), told + 2);
  EXPECT_TRUE(MainMenuCamera::IsCameraEnabled(a));
  MainMenuCamera::SetActive(false);
  EXPECT_FALSE(MainMenuCamera::IsActive());
}
