#pragma once
// Flares of the scenery that are not light points: a flickering flare faded in and out on
// command, the screen lens-flare effect that follows the player's setting, and the pulse of
// the distant city lights.
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/color.h"
#include "engine/curve.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "network/settings_menu.h"

namespace race {

class CustomFlare : public engine::Component {
 public:
  bool turn = false;
  float turnOnSpeed = 1.0f, turnOffSpeed = 1.0f;
  float waveSpeed = 0.0f, waveLen = 1.0f;
  float wave = 1.0f;
  float state = 0.0f;
  std::vector<engine::Ref<engine::SpriteRenderer>> renderers;
  std::vector<float> startValuesAlpha;
  std::vector<engine::Vector3> startValuesScale;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
};

class OpticalFlare : public engine::Component {
 public:
  static constexpr int kMaskSide = 256;

  std::shared_ptr<engine::RenderTexture> renderTexture;
  engine::Ref<engine::Camera> opticalFlareCamera;
  engine::Ref<engine::Renderer> opticalFlareRenderer;
  std::shared_ptr<Zandrel::SettingsMenu::GameSettings> settings;
  bool hasSetting = false;
  bool enableFlare = false;

  void Start() override;
  void Update() override;
  void EnableLensFlare();
  void DisableLensFlare();
};

class FarCityLights : public engine::Component {
 public:
  engine::Ref<engine::Renderer> renderer;
  engine::Color color = engine::Color::white();
  engine::AnimationCurve curve;  // the tint's alpha over game time

  void Start() override;
  void Update() override;
};

}  // namespace race
