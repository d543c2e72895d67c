/*
 * Fills a grid with random test items and keeps each observer component's list of nearby items
 * current. An observer registers itself in Start, is handed a grid observer through Observe, and
 * from then on passes its position and radius on in Update; the show and hide events this raises
 * edit visibleItems.
 */
#include "sandbox/cluster_3d_viewer.h"

#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/random.h"

namespace Velmo::Moudule::Cluster::Debug {

void Cluster3DViewer::Awake() {
  // A negative item count is taken as zero.
  characters_.resize(static_cast<size_t>(std::max(itemCount_, 0)));  // never grows after: stable addresses
  for (Character2& c : characters_) {
    const float x = engine::Random::Range(-2000.0f, 2000.0f);
    const float y = engine::Random::Range(-2000.0f, 2000.0f);
    c.position = {x, y, 0.0f};
    grid_.AddOrUpdate(&c, c.position);
  }
  engine::Log::Info("Clusters " + std::to_string(grid_.Clusters()));
}

void Cluster3DViewer::RegisyerObserver(ClusterObserver* observer) {
  if (!observer) return;
  observer->Observe(grid_.CreateObserver(observer->transform().position(), observer->radius));
}

const engine::MethodTable& Cluster3DViewer::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("RegisyerObserver", &Cluster3DViewer::RegisyerObserver);
  return table;
}

void ClusterObserver::Start() {
  if (!viewer) viewer = engine::Object::FindObjectOfType<Cluster3DViewer>();
  if (viewer) viewer->RegisyerObserver(this);
}

void ClusterObserver::Observe(std::shared_ptr<GridObserver> observer) {
  // Runs first, while shown_ and hidden_ still hold the previous observer's subscription ids.
  Release();
  observer_ = std::move(observer);
  if (!observer_) return;
  // CreateObserver has already run the first query, before these subscriptions exist, so its
  // result is copied here.
  visibleItems = observer_->VisibleItems();
  shown_ = observer_->OnShowItem.Subscribe([this](Character2* const& item) { visibleItems.push_back(item); });
  hidden_ = observer_->OnHideItem.Subscribe([this](Character2* const& item) {
    const auto it = std::find(visibleItems.begin(), visibleItems.end(), item);
    if (it != visibleItems.end()) visibleItems.erase(it);
  });
}

void ClusterObserver::Update() {
  if (!observer_) return;
  observer_->set_Position(transform().position());
  observer_->set_Radius(radius);
}

void ClusterObserver::OnDestroy() { Release(); }

void ClusterObserver::Release() {
  if (!observer_) return;
  // The handlers capture this, so a grid observer still shared elsewhere must not keep calling
  // them.
  observer_->OnShowItem.Unsubscribe(shown_);
  observer_->OnHideItem.Unsubscribe(hidden_);
  if (viewer) viewer->grid().RemoveObserver(*observer_);
  observer_.reset();
}

}  // namespace Velmo::Moudule::Cluster::Debug
