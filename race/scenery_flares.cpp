/*
 * Drives the light effects of the scenery. One component fades and scales a group of sprites with
 * a flicker and turns them to the main camera's heading. Another watches the player's lens flare
 * setting and creates or releases a mask texture when it changes. The last animates the opacity of
 * distant lights along a curve. Starting colours and sizes are read in Start, and the updates work
 * from those stored values.
 */
#include "race/scenery_flares.h"

#include <cmath>

#include "engine/screen.h"
#include "engine/time.h"
#include "race/main_camera.h"

namespace race {

// --- CustomFlare ---

void CustomFlare::Start() {
  startValuesAlpha.clear();
  startValuesScale.clear();
  for (const auto& r : renderers) {
    if (engine::SpriteRenderer* s = r.get()) {
      startValuesAlpha.push_back(s->color.a);
      startValuesScale.push_back(s->transform().localScale());
    } else {
      // An empty slot still gets placeholder values, so index k means the same sprite in all three
      // lists.
      startValuesAlpha.push_back(0.0f);
      startValuesScale.push_back(engine::Vector3(0.0f));
    }
  }
}

void CustomFlare::Update() {
  if (renderers.empty()) return;
  const float dt = engine::Time::deltaTime();
  state = engine::Mathf::MoveTowards(state, turn ? 1.0f : 0.0f, dt * (turn ? turnOnSpeed : turnOffSpeed));
  // Swings between 1 - 2 * waveLen and 1: a waveLen of 0.1 gives 0.8 to 1.0.
  wave = 1.0f - waveLen + std::cos(engine::Time::time() * waveSpeed) * waveLen;
  state *= wave;
  for (size_t k = 0; k < renderers.size() && k < startValuesAlpha.size(); ++k) {
    engine::SpriteRenderer* s = renderers[k].get();
    if (!s) continue;
    s->color.a = state * startValuesAlpha[k];
    s->set_enabled(state != 0.0f);
    s->transform().set_localScale(startValuesScale[k] * state);
  }
}

void CustomFlare::LateUpdate() {
  if (!(state > 0.0f)) return;
  const MainCamera* main = MainCamera::p();
  if (!main) return;
  const engine::Vector3 f = main->transform().forward();
  // Only the heading is followed, so the flare stays upright when the camera tilts. A forward of
  // (1, 0, 0) gives atan2(1, 0), which is 90 degrees.
  transform().set_eulerAngles({0.0f, std::atan2(f.x, f.z) * engine::Mathf::Rad2Deg, 0.0f});
}

// --- OpticalFlare ---

void OpticalFlare::Start() {
  settings = Zandrel::SettingsMenu::GetSettings();
  hasSetting = settings != nullptr;
}

void OpticalFlare::Update() {
  if (!settings) return;
  // Acts only when the setting differs from the current state, so the texture is not made again
  // every frame.
  if (settings->lensFlareEffect != enableFlare) settings->lensFlareEffect ? EnableLensFlare() : DisableLensFlare();
}

void OpticalFlare::EnableLensFlare() {
  // Frees the previous mask first, so enabling twice in a row does not leave the old one held.
  if (renderTexture) renderTexture->Release();
  renderTexture = std::make_shared<engine::RenderTexture>(kMaskSide, kMaskSide, 0);
  if (engine::Camera* c = opticalFlareCamera.get()) {
    c->targetTexture = renderTexture;
    c->set_enabled(true);
    // The screen is never smaller than one pixel each way.
    c->set_aspect(static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height()));
  }
  if (engine::Renderer* r = opticalFlareRenderer.get()) {
    r->set_enabled(true);
    r->material.SetTexture("_Mask", renderTexture);
  }
  enableFlare = true;
}

void OpticalFlare::DisableLensFlare() {
  if (renderTexture) {
    renderTexture->Release();
    renderTexture.reset();
  }
  if (engine::Camera* c = opticalFlareCamera.get()) c->set_enabled(false);
  if (engine::Renderer* r = opticalFlareRenderer.get()) r->set_enabled(false);
  enableFlare = false;
}

// --- FarCityLights ---

void FarCityLights::Start() {
  // A renderer assigned beforehand is kept; otherwise the one on this object is used. Its tint is
  // stored because Update writes the full colour each frame and changes only the alpha.
  if (!renderer) renderer = GetComponent<engine::Renderer>();
  if (engine::Renderer* r = renderer.get()) color = r->material.GetColor("_TintColor");
}

void FarCityLights::Update() {
  if (engine::Renderer* r = renderer.get())
    r->material.SetColor("_TintColor", {color.r, color.g, color.b, curve.Evaluate(engine::Time::time())});
}

}  // namespace race
