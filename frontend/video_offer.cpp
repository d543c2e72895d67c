/*
 * Leaves the offer to the race's director when one exists; otherwise it asks the video service
 * directly, and drops both callbacks if no video can be shown.
 */
#include "frontend/video_offer.h"

#include "race/universal_game_mnager.h"
#include "ui/video_ad.h"

namespace frontend {

void OfferVideo(std::function<void()> onAdReady, std::function<void()> onAdPlayed) {
  if (race::UniversalGameMnager* director = race::UniversalGameMnager::p())
    return director->ManageVideoAd(std::move(onAdReady), std::move(onAdPlayed));
  if (!ui::VideoAd::CanShow()) return;
  ui::VideoAd::RequestAd("Win2XPrize");
  ui::VideoAd::SetOnAdReady(std::move(onAdReady));
  ui::VideoAd::SetOnAdPlayed(std::move(onAdPlayed));
}

}  // namespace frontend
