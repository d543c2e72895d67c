/*
 * Holds small independent components. Some relay calls made by name to the menu sounds or to
 * shakeable cameras; the others spin an object, choose which of several objects shows, or fit,
 * place and order things on screen. The fitting ones derive world sizes from a camera's
 * orthographicSize, which is half the view's height, and from the screen's aspect ratio.
 */
#include "ui/small_components.h"

#include "engine/runtime.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "network/settings_menu.h"
#include "ui/btn.h"
#include "ui/menu_sound_manager.h"
#include "ui/ui_settings.h"

namespace ui {

// Scaling by deltaTime makes speed a rate per second: 90 over a 0.02 s frame turns 1.8.
void Rotate::Update() { transform().Rotate({0.0f, speed * engine::Time::deltaTime(), 0.0f}); }

namespace {

struct SceneUICameraShake {
  std::function<ShakeableCamera*()> find;
};

}  // namespace

// Hands out a reference so that the finder can be assigned from outside; it stays empty until
// then, and ShakeCamera checks for that.
std::function<ShakeableCamera*()>& AnimEventTools::sceneUICameraShake() {
  return engine::State<SceneUICameraShake>().find;
}

void AnimEventTools::ShakeCamera(float value) {
  // dynamic_cast gives null for an unset camera as well as for one that cannot shake, so both are
  // skipped.
  if (auto* c = dynamic_cast<ShakeableCamera*>(camera.get())) c->Shake(value, time);
  ShakeableCamera* ui = dynamic_cast<ShakeableCamera*>(uiCamera.get());
  // The finder is asked only when uiCamera is unset; one that is set but cannot shake gets no
  // substitute.
  if (!ui && !uiCamera && sceneUICameraShake()) ui = sceneUICameraShake()();
  if (ui) ui->Shake(value, time);
}

void AnimEventTools::PlaySoundFx(int index) {
  if (MenuSoundManager* s = MenuSoundManager::p()) s->PlayFx(index);
}

const engine::MethodTable& AnimEventTools::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods())
                                               .Add("ShakeCamera", &AnimEventTools::ShakeCamera)
                                               .Add("PlaySoundFx", &AnimEventTools::PlaySoundFx);
  return table;
}

void AnimFx::PlayFX(int index) {
  if (MenuSoundManager* s = MenuSoundManager::p()) s->PlayFx(index);
}

void AnimFx::PlayClick(int index) {
  if (MenuSoundManager* s = MenuSoundManager::p()) s->PlayClick(index);
}

const engine::MethodTable& AnimFx::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("PlayFX", &AnimFx::PlayFX).Add("PlayClick", &AnimFx::PlayClick);
  return table;
}

// Activates the object at position i and deactivates the rest, so an index outside the list, such
// as -1, hides them all.
void CountDowner::Show(int i) {
  for (size_t k = 0; k < texts.size(); ++k)
    if (auto* o = texts[k].get()) o->SetActive(static_cast<int>(k) == i);
}

const engine::MethodTable& CountDowner::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Component::methods()).Add("Show", &CountDowner::Show);
  return table;
}

void MatchScreenSize::Init(engine::Camera* camera) {
  const UiSettings settings = UiSettingsSource::Get().value_or(UiSettings{true, true, 0, 0});
  const float o = cam ? cam->orthographicSize : 5.0f;
  const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  const engine::Vector3 s = transform().localScale();
  // With size 5 on a 1920 by 1080 screen the scale becomes about 17.8 by 10, which fills the view
  // if the mesh is one unit wide and high.
  transform().set_localScale({2.0f * o * aspect, 2.0f * o, s.z});
  transform().set_localPosition({0, 0, 0.5f});
  // Without a camera to redirect, only the scaling and placing above take effect.
  if (!camera) return;
  const engine::Vector2 size = Zandrel::SettingsMenu::GetResoulation(settings.resoulationStatus);
  auto texture = std::make_shared<engine::RenderTexture>(static_cast<int>(size.x), static_cast<int>(size.y), 24);
  if (settings.graphicLevel == 0 || settings.graphicLevel == 1)
    texture->antiAliasing = 2;
  else if (settings.graphicLevel == 2)
    texture->antiAliasing = 1;
  // The old target is released before the reference to it is replaced.
  if (camera->targetTexture) camera->targetTexture->Release();
  camera->targetTexture = texture;
  // The texture the camera renders into is also this object's material texture, so the object
  // displays that camera's picture.
  if (auto* r = GetComponent<engine::Renderer>()) r->material.SetTexture("_MainTex", texture);
}

void FillScreenSize::Start() {
  if (!UICamera) UICamera = FindUICamera();
  Init(UICamera.get());
}

void FillScreenSize::Init(engine::Camera* camera) {
  if (!camera) return;
  const float o = camera->orthographicSize;
  engine::Vector3 s = transform().localScale();
  const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  // A zero sprite size cannot be fitted: that axis stays as it is.
  if (fitX && sizeX != 0.0f) {
    // A view 20 units wide and a sizeX of 4 give a scale of 5.
    s.x = 2.0f * o * aspect / sizeX;
    if (keepAspect) s.y = s.x;
  }
  if (fitY && sizeY != 0.0f) {
    s.y = 2.0f * o / sizeY;
    // With both fits and keepAspect on, this later step wins and the height decides both axes.
    if (keepAspect) s.x = s.y;
  }
  transform().set_localScale(s);
}

void ScreenPos::Locate() {
  if (!UICamera) UICamera = FindUICamera();
  engine::Camera* c = UICamera.get();
  if (!c) return;
  // The depth reaches the z = 0 plane from a camera at negative z: one at -10 gives 10. Only x and
  // y of the result are used, so the object keeps its own z.
  const engine::Vector3 w = c->ViewportToWorldPoint({x, y, -c->transform().position().z});
  engine::Vector3 p = transform().position();
  if (xEnabled) p.x = w.x;
  if (yEnabled) p.y = w.y;
  transform().set_position(p);
}

void SortLayer::Start() {
  // A renderer already set is kept; the lookup only fills an empty reference.
  if (!renderer) renderer = GetComponent<engine::Renderer>();
  if (auto* r = renderer.get()) r->sortingOrder = orderInLayer;
}

void NestedTemplate::Make() {
  if (isInit) return;
  // Set before the template is checked, so Make tries only once, even when there is nothing to
  // instantiate.
  isInit = true;
  if (!objectTemplate) return;
  engine::Object* o = objectTemplate.Instantiate();
  if (!o) return;
  o->transform().SetParent(&transform(), false);
  // The local position and rotation are reset after parenting, so they are relative to this
  // object.
  o->transform().set_localPosition({0, 0, 0});
  o->transform().set_localRotation(engine::Quat::identity);
  instanceTemplate = o;
}

}  // namespace ui
