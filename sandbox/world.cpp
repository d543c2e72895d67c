/*
 * Files bodies in a sparse tree of cubic cells and keeps track of which spheres touch. A change of
 * position or radius ends in RefreshSphere, which moves the sphere to the cell for its place and
 * size, casts for overlaps, and raises exit and enter events for the differences. idToCluster_
 * owns the cells below the root, and bodyToCluster_ shares ownership of filed bodies; tree links
 * and contact lists are plain pointers that must be unlinked before their targets go.
 */
#include "sandbox/world.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/log.h"
#include "sandbox/detail/cell_key.h"

namespace Velmo::Moudule::Cluster {
namespace {

using engine::Vector3;

// Removes the first match and keeps the order of the rest. type_identity_t makes T come from the
// list alone, so a const pointer can be looked up in a list of non-const ones.
template <class T>
bool EraseFirst(std::vector<T*>& list, const std::type_identity_t<T>* item) {
  const auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

engine::Bounds Box(const Vector3& centre, float edge) { return {centre, Vector3(edge)}; }

// Both checks come first because the optional corner is dereferenced without a test.
detail::CellCorner CheckedCorner(const Vector3& point, int32_t size) {
  if (size < 1) throw std::invalid_argument("Cluster size must be at least 1, got " + std::to_string(size));
  if (!detail::IsCellPoint(point)) throw std::out_of_range("Position outside the cell range (finite, within ±1e9)");
  return *detail::CornerOf(point, size);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

World::World() : biggestCluster_(std::make_unique<Cluster>()) {
  // The root is not entered in idToCluster_, so FindCluster and GetSubClusters do not return it.
  Cluster& root = *biggestCluster_;
  root.Id = 0;
  root.Size = kRootSize;
  root.CheckSize = kRootSize;
  root.Bounds = Box(Vector3(0.0f), kRootEdge);
  root.CheckBounds = Box(Vector3(0.0f), kRootEdge);
}

World::~World() {
  // Bodies may outlive the world: they stop reaching it before the world lets go of them.
  for (Body* body : living_) body->world_ = nullptr;
  living_.clear();
  bodyToCluster_.clear();
  idToCluster_.clear();
}

// Gives the first cell edge in the growth series that is at least the sphere's diameter; radius 0
// gets the base size. At radius 209715200 the diameter equals the edge 419430400, and the strict
// comparison accepts it.
int32_t World::ClusterSizeFor(float radius) {
  if (std::isnan(radius)) throw std::invalid_argument("Radius is NaN!");
  if (radius < 0.0f) throw std::invalid_argument(kNegativeRadius);
  if (radius > kMaxRadius)
    throw std::invalid_argument("Radius " + std::to_string(radius) +
                                " has no cell: the largest cell (edge 419430400) takes radii up to 209715200");
  int64_t size = base_cluster_size;
  while (static_cast<double>(size) < 2.0 * static_cast<double>(radius)) size *= grow_size;
  return static_cast<int32_t>(size);
}

int64_t World::GetClusterId(const Vector3& point, int32_t size) {
  return detail::CellId(CheckedCorner(point, size), size);
}

Vector3 World::GetClusterPosition(const Vector3& point, int32_t size) {
  // A corner at 100 with size 50 gives a centre at 125 on that axis. An odd size rounds its half
  // down.
  return detail::CornerVector(CheckedCorner(point, size)) + Vector3(static_cast<float>(size / 2));
}

World::Cluster* World::FindCluster(int64_t id) const {
  const auto it = idToCluster_.find(id);
  return it == idToCluster_.end() ? nullptr : it->second.get();
}

const World::Cluster& World::UpsertCluster(const Vector3& point, int32_t size) {
  if (size > kMaxClusterSize)
    throw std::invalid_argument("Cluster size " + std::to_string(size) + " above the largest, 419430400");
  // Called for its exceptions: Upsert dereferences the corner unchecked, so its callers must
  // validate the point and size.
  CheckedCorner(point, size);
  return Upsert(point, size);
}

World::Cluster& World::Upsert(const Vector3& point, int32_t size) {
  const detail::CellCorner corner = *detail::CornerOf(point, size);
  const int64_t id = detail::CellId(corner, size);
  if (Cluster* found = FindCluster(id)) return *found;
  auto made = std::make_unique<Cluster>();
  Cluster& cluster = *made;
  cluster.Id = id;
  cluster.Size = size;
  // Bodies are filed by centre and may reach half an edge past the cell. With size 100 around 0,
  // centres lie within ±50 and radii go up to 50, so spheres reach ±100, an edge of 200.
  cluster.CheckSize = 2 * size;
  cluster.Position = detail::CornerVector(corner) + Vector3(static_cast<float>(size / 2));
  cluster.Bounds = Box(cluster.Position, static_cast<float>(size));
  cluster.CheckBounds = Box(cluster.Position, 2.0f * static_cast<float>(size));
  idToCluster_.emplace(id, std::move(made));
  // May add parents to the same map. The reference stays valid because the map holds cells by
  // pointer.
  LinkToParent(cluster);
  return cluster;
}

// Calls Upsert for the next larger size, which links that cell in turn, so a new cell gets its
// whole chain of ancestors. The recursion ends at the root once the size reaches kRootChildSize.
void World::LinkToParent(Cluster& child) {
  const int64_t parentSize = static_cast<int64_t>(child.Size) * grow_size;
  Cluster& parent =
      parentSize >= kRootChildSize ? *biggestCluster_ : Upsert(child.Position, static_cast<int32_t>(parentSize));
  child.Parent = &parent;
  parent.SubClusters.push_back(&child);
}

void World::SetParentCluster(const Cluster& cluster) {
  Cluster* own = FindCluster(cluster.Id);
  // Accepts only a cell this world owns that has no parent yet; a copy or another world's cell
  // with the same id is ignored.
  if (own != &cluster || own->Parent) return;
  LinkToParent(*own);
}

// May free the cell, so the reference must not be used afterwards. A cell with children has to
// stay, since they point to it as their parent.
void World::RemoveIfEmpty(Cluster& cluster) {
  if (!cluster.Bodies.empty() || !cluster.SubClusters.empty() || &cluster == biggestCluster_.get()) return;
  if (cluster.Parent) EraseFirst(cluster.Parent->SubClusters, &cluster);
  idToCluster_.erase(cluster.Id);  // frees the cluster
}

void World::Unfile(Body& body, Cluster& cluster) {
  EraseFirst(cluster.Bodies, &body);
  RemoveIfEmpty(cluster);
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<World::Sphere> World::CreateSphere(const Vector3& position, float radius, uint8_t layer) {
  // Position and radius are checked before Upsert, so a refused sphere leaves no empty cell
  // behind.
  Body::CheckPosition(position);
  const int32_t size = ClusterSizeFor(radius);
  Cluster& cluster = Upsert(position, size);
  auto sphere = std::make_shared<Sphere>(Sphere::Key{}, *this, position, radius, layer);
  // The filing shares ownership: the sphere lives on until Destroy or Clear even if the caller
  // drops the result.
  bodyToCluster_.emplace(sphere.get(), Filing{sphere, &cluster});
  cluster.Bodies.push_back(sphere.get());
  // Overlaps found here raise events before the caller holds the sphere, so it must read the
  // initial ones from the contacts.
  sphere->Refresh();
  return sphere;
}

// Walks the tree from the given cell and collects spheres that overlap the query. The cluster list
// receives the cells visited, including those without a hit.
void World::Visit(const Cluster& cluster, const Vector3& point, float radius, std::vector<Body*>& bodies,
                  std::vector<const Cluster*>* clusters) const {
  if (clusters) clusters->push_back(&cluster);
  for (Body* body : cluster.Bodies) {
    if (!body->isSphere_) continue;
    const auto& sphere = static_cast<const Sphere&>(*body);
    // Touching counts as a hit: distance 5 with radii 2 and 3 gives exactly 0.
    if (engine::Vec3::Distance(sphere.position_, point) - radius - sphere.radius_ <= 0.0f) bodies.push_back(body);
  }
  for (const Cluster* sub : cluster.SubClusters) {
    // CheckSize serves as a radius here. At twice the edge it encloses the whole check box, whose
    // half diagonal is about 1.73 edges, so the test may visit a cell needlessly but does not skip
    // one whose box is in reach.
    if (engine::Vec3::Distance(point, sub->Position) - radius - static_cast<float>(sub->CheckSize) <= 0.0f)
      Visit(*sub, point, radius, bodies, clusters);
  }
}

std::vector<World::Body*> World::SphereCastAll(const Vector3& point, float radius, uint8_t /*layerMask*/) const {
  std::vector<Body*> bodies;
  Visit(*biggestCluster_, point, radius, bodies, nullptr);
  return bodies;
}

World::CastResult World::SphereCastAll(const Vector3& point, float radius, bool hasClusters,
                                       uint8_t /*layerMask*/) const {
  CastResult result;
  if (hasClusters) result.clusters.emplace();
  Visit(*biggestCluster_, point, radius, result.bodies, hasClusters ? &*result.clusters : nullptr);
  return result;
}

void World::RefreshSphere(Sphere& sphere) {
  // Holds the sphere through the handlers below, which may release the last other reference to it.
  const std::shared_ptr<Body> self = sphere.shared_from_this();
  Cluster& next = Upsert(sphere.position_, ClusterSizeFor(sphere.radius_));
  if (const auto filed = bodyToCluster_.find(&sphere);
      filed != bodyToCluster_.end() && filed->second.cluster != &next) {
    Cluster* const old = filed->second.cluster;
    // The filing and the new cell are updated before Unfile, which may free the old cell.
    filed->second.cluster = &next;
    next.Bodies.push_back(&sphere);
    Unfile(sphere, *old);
  }

  std::vector<Body*> hits = SphereCastAll(sphere.position_, sphere.radius_, sphere.Layer);
  // The cast also finds the sphere itself, which must not become its own contact.
  EraseFirst(hits, static_cast<const Body*>(&sphere));

  // Set differences by stamping: hits are unique (each body sits in one cluster) and so are contacts.
  const uint64_t hitStamp = ++stamp_;
  // With contacts A, B and hits B, C, the first pass leaves A unstamped, so A is leaving. The
  // second pass stamps A and B, so C is entering.
  for (Body* hit : hits) hit->stamp_ = hitStamp;
  // Shared pointers keep these bodies alive while handlers run.
  std::vector<std::shared_ptr<Body>> leaving;
  for (Body* contact : sphere.contacts_)
    if (contact->stamp_ != hitStamp) leaving.push_back(contact->shared_from_this());
  const uint64_t contactStamp = ++stamp_;
  for (Body* contact : sphere.contacts_) contact->stamp_ = contactStamp;
  std::vector<std::shared_ptr<Body>> entering;
  for (Body* hit : hits)
    if (hit->stamp_ != contactStamp) entering.push_back(hit->shared_from_this());

  // Handlers run between these steps and may change any contact list: each step re-checks.
  for (const auto& other : leaving) {
    // The two directions are separate lists, and a side raises its event only if its own list
    // changed. A nested move in a handler therefore cannot report the same exit twice.
    if (sphere.RemoveContact(*other)) sphere.OnExitBody.Raise(*other);
    if (other->RemoveContact(sphere)) other->OnExitBody.Raise(sphere);
  }
  for (const auto& other : entering) {
    if (sphere.AddContact(*other)) sphere.OnEnterBody.Raise(*other);
    if (other->AddContact(sphere)) other->OnEnterBody.Raise(sphere);
  }
}

void World::Destroy(Body& body) {
  const auto filed = bodyToCluster_.find(&body);
  if (filed == bodyToCluster_.end()) return;
  // Taken out before the erase, which could otherwise free the body while it is still in use.
  // After the return the reference may dangle. A second call finds no filing and does nothing.
  const std::shared_ptr<Body> keep = std::move(filed->second.keep);
  Cluster* const cluster = filed->second.cluster;
  bodyToCluster_.erase(filed);
  Unfile(body, *cluster);

  // A copy is needed because exit handlers may change the body's contacts. Only the other bodies
  // raise an exit event.
  std::vector<std::shared_ptr<Body>> touched;
  touched.reserve(body.contacts_.size());
  for (Body* other : body.contacts_) touched.push_back(other->shared_from_this());
  for (const auto& other : touched)
    if (other->RemoveContact(body)) other->OnExitBody.Raise(body);
}

void World::Clear() {
  // Clusters go first; bodies only the world kept go after, leaving the lists that name them.
  auto filings = std::move(bodyToCluster_);
  bodyToCluster_.clear();
  idToCluster_.clear();
  // These pointers name cells that were just freed, so they must go before another walk of the
  // tree.
  biggestCluster_->SubClusters.clear();
  // Bodies held by nobody else are freed here, and their destructors take them off contact lists
  // without raising exit events.
  filings.clear();
}

// Looks up the point's cell and those around it, 27 positions in all, at exactly this size.
// Missing cells are skipped, not created.
std::vector<const World::Cluster*> World::GetNeborhod(const Vector3& point, int32_t size) const {
  std::vector<const Cluster*> found;
  if (size < 1 || !detail::IsCellPoint(point)) return found;
  const float step = static_cast<float>(size);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        const auto corner = detail::CornerOf(point + step * Vector3(dx, dy, dz), size);
        if (!corner) continue;
        if (const Cluster* c = FindCluster(detail::CellId(*corner, size))) found.push_back(c);
      }
  return found;
}

// Tries the given size, then larger ones, and returns the first existing cell that holds the
// point. The root is the answer when none exists or the input is invalid.
const World::Cluster& World::FindNearestCluster(const Vector3& point, int32_t size) const {
  if (size < 1 || !detail::IsCellPoint(point)) return *biggestCluster_;
  for (int64_t s = size; s < kRootChildSize; s *= grow_size) {
    const auto corner = detail::CornerOf(point, static_cast<int32_t>(s));
    if (const Cluster* c = FindCluster(detail::CellId(*corner, static_cast<int32_t>(s)))) return *c;
  }
  return *biggestCluster_;
}

std::vector<const World::Cluster*> World::GetSubClusters() const {
  std::vector<const Cluster*> all;
  all.reserve(idToCluster_.size());
  for (const auto& [id, cluster] : idToCluster_) all.push_back(cluster.get());
  return all;
}

// The order is that of the hash map, and the raw pointers do not keep bodies or cells alive.
std::vector<std::pair<World::Body*, const World::Cluster*>> World::GetDatas() const {
  std::vector<std::pair<Body*, const Cluster*>> all;
  all.reserve(bodyToCluster_.size());
  for (const auto& [body, filing] : bodyToCluster_) all.emplace_back(filing.keep.get(), filing.cluster);
  return all;
}

bool World::CheckCollision(uint8_t layerA, uint8_t layerB) {
  // Layers are bit masks: 6 and 3 share bit 2 and collide, while 4 and 3 share none.
  const int both = layerA & layerB;
  engine::Log::Info(std::to_string(layerA) + "&" + std::to_string(layerB) + "=" + std::to_string(both));
  if (both != 0) return true;
  engine::Log::Info(std::to_string(layerA) + " " + std::to_string(layerB));
  return false;
}

// ---------------------------------------------------------------------------------------------

World::Body::Body(World& world, const Vector3& position, uint8_t layer)
    : Layer(layer), position_(position), world_(&world) {
  // Registration lets the world's destructor clear world_ in bodies that outlive it.
  world.living_.insert(this);
}

World::Body::~Body() {
  // listedBy_ mirrors the contact lists that name this body, so both directions are unlinked
  // without searching the world.
  for (Body* owner : listedBy_) EraseFirst(owner->contacts_, this);
  for (Body* contact : contacts_) EraseFirst(contact->listedBy_, this);
  if (world_) world_->living_.erase(this);
}

void World::Body::CheckPosition(const Vector3& position) {
  if (!detail::IsCellPoint(position)) throw std::out_of_range("Position outside the cell range (finite, within ±1e9)");
}

void World::Body::set_Position(const Vector3& position) {
  // Throws before anything is stored, so a refused position leaves the body where it was.
  CheckPosition(position);
  position_ = position;
  Refresh();
}

// Records one direction only; the world calls it on both bodies. False means the contact was
// already there, and no event should follow.
bool World::Body::AddContact(Body& other) {
  if (std::find(contacts_.begin(), contacts_.end(), &other) != contacts_.end()) return false;
  contacts_.push_back(&other);
  other.listedBy_.push_back(this);
  return true;
}

bool World::Body::RemoveContact(Body& other) {
  if (!EraseFirst(contacts_, &other)) return false;
  EraseFirst(other.listedBy_, this);
  return true;
}

World::Sphere::Sphere(Key, World& world, const Vector3& position, float radius, uint8_t layer)
    : Body(world, position, layer), radius_(radius) {
  isSphere_ = true;
}

void World::Sphere::set_Radius(float radius) {
  // Called only to throw on a bad radius before the old one is overwritten.
  ClusterSizeFor(radius);
  radius_ = radius;
  Refresh();
}

void World::Sphere::SetPositionAndRadius(const Vector3& position, float radius) {
  ClusterSizeFor(radius);
  CheckPosition(position);
  // Moves shorter than 0.00001 are skipped without storing the position. Slow drift still
  // registers, since the distance is measured from the last stored point.
  if (engine::Vec3::SqrMagnitude(position - position_) < 1e-10f && radius == radius_) return;
  position_ = position;
  radius_ = radius;
  Refresh();
}

void World::Sphere::Refresh() {
  // Once the world is gone, the new values are kept but no contacts are updated.
  if (world_) world_->RefreshSphere(*this);
}

}  // namespace Velmo::Moudule::Cluster
