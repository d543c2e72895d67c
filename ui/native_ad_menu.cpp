/*
 * Requests a native banner, then fills the page's texts and image with it and registers those
 * views with the ad network. RequestAd stores the response id and runs the ready callback; opening
 * the page runs Init, which sets up the camera and calls ShowNativeBanner with the stored id. A
 * request therefore has to succeed before the page has a banner to show. The network's replies
 * arrive through callbacks that hold a reference to the page and do nothing when it is gone.
 */
#include "ui/native_ad_menu.h"

#include <memory>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "platform/ad_network.h"
#include "platform/analytics.h"
#include "ui/detail/scene_static.h"
#include "ui/farsi_old.h"
#include "ui/main_menu_camera.h"

namespace ui {

namespace {

struct NativeAdAccount {
  std::string zoneId = "a94d2f0c6e8b13577c0f2d4e";
};

}  // namespace

std::string& NativeAdMenu::ZONE_ID() { return engine::State<NativeAdAccount>().zoneId; }

NativeAdMenu* NativeAdMenu::p() { return detail::StaticRef<NativeAdMenu>().get(); }

void NativeAdMenu::Awake() { detail::StaticRef<NativeAdMenu>() = this; }

// Extends the Page table, so Show, Hide and Back can still be called by name on this page.
const engine::MethodTable& NativeAdMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("ShowNativeBanner", &NativeAdMenu::ShowNativeBanner)
                                               .Add("ClickAd", &NativeAdMenu::ClickAd)
                                               .Add("InitAdivery", &NativeAdMenu::InitAdivery);
  return table;
}

// A new request replaces the callback of the previous one. On failure the error is only logged and
// the callback does not run, so a caller cannot count on hearing back.
void NativeAdMenu::RequestAd(OnAdReady ready) {
  onAdReady = std::move(ready);
  engine::Log::Info("RequestNativeAd");
  const engine::Ref<NativeAdMenu> self(this);
  platform::AdNetwork::RequestNativeBanner(
      ZONE_ID(), {[self](const std::string& responseId) {
                    engine::Log::Info("On Response " + responseId);
                    // The id is stored before the callback runs, because a callback that opens the
                    // page leads to ShowNativeBanner, which reads it.
                    if (NativeAdMenu* page = self.get()) {
                      page->_responseId = responseId;
                      page->OnNativeAdLoaded();
                    }
                  },
                  [](const std::string& message) { engine::Log::Warning("Error " + message); }});
}

// The callback is kept after the call, so it runs again if another response arrives.
void NativeAdMenu::OnNativeAdLoaded() {
  if (onAdReady) onAdReady();
  engine::Log::Info("NativeAdLoaded");
}

void NativeAdMenu::Init() {
  Page::Init();
  MainMenuCamera::SetActive(true);
  MainMenuCamera::SetCarCamera(false);
  // With a positive lerp, SetCamera ignores a camera that is already the target, but its animation
  // is rewound and played on every opening.
  if (engine::Camera* cam = camera.get()) {
    MainMenuCamera::SetCamera(cam, lerp, damp);
    if (auto* animation = cam->GetComponent<engine::Animation>()) {
      animation->Rewind();
      animation->Play();
    }
  }
  ShowNativeBanner();
}

void NativeAdMenu::ShowNativeBanner() {
  platform::Analytics::DesignEvent(std::string("Video:") + platform::AdNetwork::kName + "NativeAd:AdShow");
  const engine::Ref<NativeAdMenu> self(this);
  // The id is copied so that showing and registering use the same response, even if a new one
  // replaces _responseId in between.
  const std::string responseId = _responseId;
  platform::AdNetwork::ShowNativeBanner(
      responseId, gameObject().name(),
      {[self, responseId](const platform::AdNetwork::NativeAd& ad) {
         NativeAdMenu* page = self.get();
         if (!page) return;
         if (auto* t = page->iconText.get()) t->text = Farsi_old::ToFarsi_old(ad.headline);
         if (auto* t = page->btnTxt.get()) t->text = Farsi_old::ToFarsi_old(ad.callToAction);
         if (auto* t = page->descTxt.get()) t->text = Farsi_old::ToFarsi_old(ad.description);
         if (auto* image = page->iconImage.get())
           image->sprite =
               std::make_shared<engine::Sprite>(engine::Sprite{ad.imageName, ad.imageWidth, ad.imageHeight, 100.0f});
         // Views are registered as role and object name: an image object named "Icon" gives
         // "image:Icon". A view that is not set leaves the name empty, as in "headline:".
         const auto viewName = [](const auto& ref) { return ref ? ref->gameObject().name() : std::string(); };
         platform::AdNetwork::RegisterNativeViews(
             responseId, {"image:" + viewName(page->iconImage), "headline:" + viewName(page->iconText),
                          "callToAction:" + viewName(page->btnTxt), "body:" + viewName(page->descTxt)});
       },
       [](const std::string& message) { engine::Log::Warning("onError " + message); }});
}

}  // namespace ui
