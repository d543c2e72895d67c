#pragma once
// NativeAdMenu: the menu page that shows one native banner of the ad network: its headline,
// call-to-action, description and landscape image, registered with the network for taps.
#include <functional>
#include <string>

#include "ui/page.h"

namespace engine {
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace ui {

class NativeAdMenu : public Page {
 public:
  using OnAdReady = std::function<void()>;

  static std::string& ZONE_ID();  // the native banner zone, for the current run

  // Scene data.
  float lerp = 3.0f;
  float damp = 10.0f;
  engine::Ref<engine::TextMesh> descTxt, btnTxt, iconText;
  engine::Ref<engine::SpriteRenderer> horizontalImage, verticalImage, iconImage;

  OnAdReady onAdReady;
  std::string _responseId;

  static NativeAdMenu* p();

  // Asks for a banner; the ready callback runs once one has loaded.
  void RequestAd(OnAdReady ready);
  void ShowNativeBanner();
  void OnNativeAdLoaded();
  void InitAdivery() {}
  void ClickAd() {}

  void Init() override;
  void Awake() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace ui
