#include "race/inverse_indicator.h"

#include "engine/runtime.h"

namespace race {

namespace {
struct IndicatorState {
  engine::Ref<InverseIndicator> current;
};
}  // namespace

InverseIndicator* InverseIndicator::p() { return engine::State<IndicatorState>().current.get(); }

void InverseIndicator::Awake() { engine::State<IndicatorState>().current = this; }

void InverseIndicator::OnDestroy() {
  auto& s = engine::State<IndicatorState>();
  if (s.current == this) s.current = nullptr;
}

void InverseIndicator::Show() {
  if (!showing) ++timesShown;
  showing = true;
  if (view) view->SetActive(true);
}

void InverseIndicator::Hide() {
  showing = false;
  if (view) view->SetActive(false);
}

}  // namespace race
