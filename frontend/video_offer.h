#pragma once
// Asks for the double-prize video ("Win2XPrize") when one may be shown today, and hands the
// page's two callbacks to the video service.
#include <functional>

namespace frontend {
void OfferVideo(std::function<void()> onAdReady, std::function<void()> onAdPlayed);
}  // namespace frontend
