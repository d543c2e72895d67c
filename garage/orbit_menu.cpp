/*
 * Runs the photo mode and the cameras that circle the car. A capture hides the controls, writes a
 * screenshot, then turns the page into a view of that picture, from which it can be saved or
 * shared. The free camera splits its work: Update turns touches or the mouse into x, y and
 * distance, and Locate, run in LateUpdate, turns these into a place on the path curves. The plain
 * orbit does both in one Update.
 */
#include "garage/orbit_menu.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/loop.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/screen_capture.h"
#include "engine/texture2d.h"
#include "engine/time.h"
#include "frontend/menu_hooks.h"
#include "frontend/menu_manager.h"
#include "garage/car_shop_menu.h"
#include "network/game_network.h"
#include "platform/analytics.h"
#include "ui/android_bridge.h"
#include "ui/fade_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/menu_sound_manager.h"
#include "ui/toast_manager.h"
#include "vehicle/path_curve.h"
#include "vehicle/share_resource.h"

namespace garage {

using engine::Vector3;
using Zandrel::GameNetwork;

namespace {
void SetShown(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->SetActive(on);
}
constexpr uintmax_t kMaxPictureBytes = 64u << 20;

// The left mouse button's drag: pressed, it starts from the pointer; held, the motion follows
// the pointer; released, the last motion coasts.
void MouseDrag(Vector3& oldMousePos, Vector3& deltaPos, bool& filling) {
  // The old position is overwritten on each call, so deltaPos is the motion of one frame, not the
  // way from where the press began.
  const Vector3 mouse = engine::Input::mousePosition();
  if (engine::Input::GetMouseButtonDown(0)) {
    oldMousePos = mouse;
    filling = false;
  } else if (engine::Input::GetMouseButton(0)) {
    deltaPos = mouse - oldMousePos;
    filling = false;
  } else if (engine::Input::GetMouseButtonUp(0)) {
    deltaPos = mouse - oldMousePos;
    filling = true;
  }
  oldMousePos = mouse;
}

// A coasting motion fades toward rest by that share of what is left.
void Coast(Vector3& deltaPos, bool filling, float share) {
  // The clamp keeps a long frame from overshooting: a share of 0.048 leaves 95.2% of the motion,
  // while 1.5 counts as 1 and stops it instead of reversing it.
  if (filling) deltaPos += (Vector3(0.0f) - deltaPos) * engine::Mathf::Clamp01(share);
}
}  // namespace

// ---- photo mode ------------------------------------------------------------------------------

std::string OrbitMenu::PrizeKey(const std::string& codeName) { return "CapturePrize." + codeName + ".GotPrize"; }

// With a menu manager on stage its answer stands, even an empty one; the shop is asked only
// without it, and its index is range-checked before use.
std::string OrbitMenu::ShownCarCodeName() {
  if (frontend::MenuManager::p()) return frontend::MenuManager::currentCarCodeName();
  if (CarShopMenu* shop = CarShopMenu::p())
    if (shop->shopCarIndex >= 0 && shop->shopCarIndex < static_cast<int>(shop->availabeCarItems.size()))
      return shop->availabeCarItems[static_cast<size_t>(shop->shopCarIndex)].codeName;
  return {};
}

void OrbitMenu::Init() {
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 5.0f);
  SetShown(capturedView, false);
}

void OrbitMenu::CaptureImage() { StartRoutine(CaptureImageAsync()); }

engine::Routine OrbitMenu::CaptureImageAsync() {
  // Noted before the first wait, so the prize belongs to the car that was in the picture.
  carCodeName = ShownCarCodeName();
  SetShown(header, false);
  SetShown(rootView, false);
  SetShown(captureOverlay, true);
  // The wait lets the frame be drawn without the controls; captured at once, they could still be
  // in the picture.
  co_await engine::EndOfFrame();
  imageName = "Screenshot" + std::to_string(engine::Random::Range(0, 1000)) + ".png";
  const std::string path = engine::Application::persistentDataPath() + "/" + imageName;
  if (!engine::ScreenCapture::CaptureScreenshot(path)) engine::Log::Error("OrbitMenu: the screenshot failed");
  // A failed capture is only logged; the file check in LoadCaptured handles a picture that is not
  // there.
  co_await engine::EndOfFrame();
  SetShown(rootView, true);
  SetShown(header, true);
  SetShown(captureOverlay, false);
  ui::FadeManager::FlashWhite(1.0f, 1.0f);
  if (ui::MenuSoundManager* s = ui::MenuSoundManager::p()) s->PlayFx(12);
  ShowCapturedView();
}

void OrbitMenu::ShowCapturedView() {
  imagePath = engine::Application::persistentDataPath() + "/" + imageName;
  // A car whose code name is not known (no menu and no shop on stage) earns no prize.
  hasPrize = !carCodeName.empty() && !GameNetwork::GetBoolean(PrizeKey(carCodeName), false);
  SetShown(prizeTxt, hasPrize);
  showingCapture = true;
  SetShown(shutterBtn, false);
  SetShown(capturedView, true);
  if (camera) camera->gameObject().SetActive(false);
  StartRoutine(LoadCaptured(imagePath));
}

// path is taken by value because the routine outlives the call: a reference would follow imagePath
// if another capture changed it during the wait.
engine::Routine OrbitMenu::LoadCaptured(std::string path) {
  // The former picture goes first, so it is not seen during the half second before the new one.
  if (capturedImagePlace) capturedImagePlace->material.SetTexture("_Image", nullptr);
  co_await engine::WaitSeconds(0.5f);
  // With an error code file_size does not throw; a file that is absent, empty or over the limit
  // leaves the picture place blank.
  std::error_code ec;
  const uintmax_t bytes = std::filesystem::file_size(path, ec);
  if (ec || bytes == 0 || bytes > kMaxPictureBytes) {
    engine::Log::Error("OrbitMenu: the screenshot " + path + " cannot be read");
    co_return;
  }
  // The picture is shown by the renderer; headless, the texture names the file it holds.
  auto texture = std::make_shared<engine::Texture2D>(4, 4, engine::TextureFormat::RGBA32, false);
  texture->name = path;
  if (capturedImagePlace) capturedImagePlace->material.SetTexture("_Image", texture);
}

void OrbitMenu::Save() {
  const std::string result = ui::AndroidBridge::CopyFile(imagePath, kGallery, imageName);
  ui::ToastManager::Show(result == "Done" ? kSaved : kSaveFailed);
}

void OrbitMenu::Share() {
  const bool bazaar = vehicle::ShareResource::instance().marketType == vehicle::ShareResource::MarketType::Cafebazaar;
  ui::AndroidBridge::ShareImage(imagePath, bazaar ? shareTitle : shareTitleMyket);
  platform::Analytics::DesignEvent("Share:Car:" + carCodeName);
  if (hasPrize) StartRoutine(GotShareCoin());
}

engine::Routine OrbitMenu::GotShareCoin() {
  // Cleared before the wait, so a second press of Share meanwhile starts no second routine. The
  // code name is copied because a new capture may change the member.
  hasPrize = false;
  SetShown(prizeTxt, false);
  const std::string code = carCodeName;
  co_await engine::WaitSeconds(0.1f);
  // Paid once per car for the account, whatever happened meanwhile.
  if (GameNetwork::GetBoolean(PrizeKey(code), false)) co_return;
  // The account's flag is set before the coins are added, so a routine that wakes later finds it
  // and pays nothing.
  GameNetwork::SetBoolean(PrizeKey(code), true);
  frontend::MenuHooks::AddAsset("coin", kSharePrize);
  GameNetwork::EarnCoins(kSharePrize);
}

// Works in two steps: with a picture on show it undoes ShowCapturedView and stays on the page; the
// next press goes to the base class.
void OrbitMenu::Back() {
  if (showingCapture) {
    SetShown(capturedView, false);
    showingCapture = false;
    SetShown(shutterBtn, true);
    if (camera) camera->gameObject().SetActive(true);
    return;
  }
  ui::Page::Back();
}

const engine::MethodTable& OrbitMenu::methods() const {
  // Built on the first call and then shared by the class; this is captured just to reach the base
  // table. The names are those BuildOrbitPage gives its buttons.
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("CaptureImage", &OrbitMenu::CaptureImage).Add("Save", &OrbitMenu::Save).Add("Share", &OrbitMenu::Share);
    return t;
  }();
  return table;
}

// ---- free showroom camera --------------------------------------------------------------------

void MenuOrbitCurve::Update() {
  const float dt = engine::Time::deltaTime();
  const bool active = cam && ui::MainMenuCamera::IsCameraEnabled(cam.get());
  // The input's weight fades in slowly and out fast: in a 0.016 s frame it goes 3.2% of the way to
  // 1 while this camera is enabled, but 32% of the way to 0 once it is not.
  touchWeigth = engine::Mathf::Lerp(touchWeigth, active ? 1.0f : 0.0f, dt * (active ? 2.0f : 20.0f));
  const bool mobile = engine::Application::platform == "Android";
  if (mobile) {
    const int touches = engine::Input::touchCount();
    if (touches == 2) {
      const float d = glm::length(engine::Input::GetTouchPosition(0) - engine::Input::GetTouchPosition(1));
      // Zero means no pinch so far, so the first frame sets the base and moves nothing. Spreading
      // by 100 pixels on a screen 1000 high then adds -0.5, bringing the eye nearer.
      if (oldTouchesDistance == 0.0f) oldTouchesDistance = d;
      distance += (d - oldTouchesDistance) / static_cast<float>(engine::Screen::height()) * -5.0f;
      oldTouchesDistance = d;
    } else {
      oldTouchesDistance = 0.0f;
    }
    // One finger drags like the mouse: it moves while down and coasts once lifted.
    if (touches == 1) {
      const Vector3 at = engine::Input::GetTouchPosition(0);
      // Motion needs a lone finger in the last frame too; otherwise a finger just put down, or
      // left over from a pinch, would make the view jump.
      if (lastTouches_ == 1 && at != oldMousePos) {
        deltaPos = Vector3(at.x - oldMousePos.x, at.y - oldMousePos.y, 0.0f);
        filling = false;
      }
      oldMousePos = at;
    } else if (touches == 0 && lastTouches_ == 1) {
      filling = true;
    }
    lastTouches_ = touches;
  } else {
    MouseDrag(oldMousePos, deltaPos, filling);
  }
  Coast(deltaPos, filling, dt * 3.0f);
  const float w = static_cast<float>(engine::Screen::width());
  // Dividing by the width makes a drag count alike on small and large screens: with speedX 8, 108
  // pixels of 1080 move x by 0.8 at full weight.
  x += touchWeigth * deltaPos.x * speedX / w;
  y += touchWeigth * deltaPos.y * speedY / w;
  // The window moves with the tilt because Locate takes 0.2 * accY off again: with accY 0.5, y
  // stays in 0.6 to 0.85 and the height used in 0.5 to 0.75.
  y = std::clamp(y, 0.5f + 0.2f * accY, 0.75f + 0.2f * accY);
}

void MenuOrbitCurve::Locate(bool smooth) {
  // std::clamp would pass a NaN through, so a distance that is not finite falls back to the
  // minimum.
  distance = std::clamp(std::isfinite(distance) ? distance : kMinDistance, kMinDistance, kMaxDistance);
  const float step = engine::Time::fixedDeltaTime();
  const Vector3 acc = engine::Input::acceleration();
  accX = engine::Mathf::Lerp(accX, acc.x, step * 5.0f);
  accY = engine::Mathf::Lerp(accY, acc.y, step * 5.0f);
  if (!cam || !mainCurve || mainCurve->lenght <= 0.0f) return;
  const float h = std::clamp(y - 0.2f * accY, 0.5f, 0.75f);
  const float p = engine::Mathf::Repeat(x - accX, mainCurve->lenght);
  if (realTimeNodes1) realTimeNodes1->transform().set_position(mainCurve->ProgressToPos(p));
  if (realTimeNodes2 && curve2) realTimeNodes2->transform().set_position(curve2->ProgressToPos(p));
  if (realTimeNodes3 && curve3) realTimeNodes3->transform().set_position(curve3->ProgressToPos(p));
  vehicle::PathCurve* eyeCurve = realTimeCurve ? realTimeCurve.get() : mainCurve.get();
  // The nodes have just moved, so the curve must be refreshed before its length and points are
  // read. With h between 0.5 and 0.75 the eye sits 65% to 82.5% of the way along it.
  eyeCurve->Refresh();
  const Vector3 e = eyeCurve->ProgressToPos(engine::Mathf::Lerp(0.3f, 1.0f, h) * eyeCurve->lenght);
  const Vector3 t = targetCurve ? targetCurve->ProgressToPos(p) : Vector3(0.0f);
  const Vector3 dir = t - e;
  // Normalising a zero vector would give NaN, so an eye on top of the target looks along +z.
  const Vector3 f = glm::length(dir) > 1e-6f ? glm::normalize(dir) : Vector3(0.0f, 0.0f, 1.0f);
  const Vector3 goal = e - f * distance;
  const engine::Quaternion goalRot = engine::Quat::LookRotation(f, engine::Vec3::up);
  engine::Transform& ct = cam->transform();
  if (smooth) {
    // Closes 32% of the gap in a 0.016 s frame; from 0.05 s on it lands on the goal.
    const float k = engine::Mathf::Clamp01(engine::Time::deltaTime() * 20.0f);
    ct.set_rotation(engine::Quat::Lerp(ct.rotation(), goalRot, k));
    ct.set_position(ct.position() + (goal - ct.position()) * k);
  } else {
    ct.set_rotation(goalRot);
    ct.set_position(goal);
  }
}

// Starts from the main curve's progress for the position of the camera in use, with zoom and
// coasting reset, and jumps there unsmoothed.
void MenuOrbitCurve::OnActiveCamera() {
  if (mainCurve)
    if (engine::Camera* real = ui::MainMenuCamera::GetMyCamera()) x = mainCurve->PosToProgress(real->transform().position());
  distance = 2.46f;
  filling = false;
  deltaPos = Vector3(0.0f);
  Locate(false);
}

void MenuOrbitCurve::OnDeactiveCamera(engine::Camera* next) {
  if (mainCurve && next) x = mainCurve->PosToProgress(next->transform().position());
  filling = false;
  deltaPos = Vector3(0.0f);
  Locate(true);
}

const engine::MethodTable& MenuOrbitCurve::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->engine::Component::methods());
    t.Add("OnActiveCamera", &MenuOrbitCurve::OnActiveCamera).Add("OnDeactiveCamera", &MenuOrbitCurve::OnDeactiveCamera);
    return t;
  }();
  return table;
}

// ---- simple orbit ----------------------------------------------------------------------------

void MenuOrbit::Update() {
  const float dt = engine::Time::deltaTime();
  touchWeigth = engine::Mathf::Lerp(touchWeigth, 1.0f, 2.0f * dt);
  MouseDrag(oldMousePos, deltaPos, filling);
  Coast(deltaPos, filling, dt * 5.0f);
  // The angle is in radians: at full weight a drag across the whole width turns the camera by
  // speed, 3 rad or about 172 degrees by default.
  rotationY += touchWeigth * deltaPos.x * speed / static_cast<float>(engine::Screen::width());
  if (!target) return;
  const Vector3 c = target->transform().position();
  transform().set_position(c + Vector3(std::sin(rotationY) * radius, deltaY * radius, std::cos(rotationY) * radius));
  transform().LookAt(c);
}

void GoToOrbitMenu::OnMouseDown() {
  if (Obj) Obj->SendMessage(func);
}

}  // namespace garage
