/*
 * Starts a routine that gives one fixed answer in the next frame, so the callback runs after
 * Request has returned; an empty callback is skipped.
 */
#include "platform/advertising_identifier.h"

#include "engine/routine.h"

namespace platform {
namespace {

engine::Routine Answer(AdvertisingIdentifier::Callback callback) {
  co_await engine::NextFrame();
  if (callback) callback("", false, "Advertising id not available");
}

}  // namespace

void AdvertisingIdentifier::Request(Callback callback) { engine::Routines::Start(Answer(std::move(callback))); }

}  // namespace platform
