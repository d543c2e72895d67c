#pragma once
// World: a hierarchical spatial hash of spheres in 3D, with sphere casts and contact events.
//
// Space is cut into cubic cells ("clusters") of edge 100 at the finest level and four times
// larger at each level above. A sphere is filed in the finest cell whose edge is at least its
// diameter; cells of edge 100 to 1,600 hang under the cell four times larger that holds them,
// cells of edge 6,400 and more directly under the root. Cells are found by the MD5 id of their
// corner and size. Every sphere keeps the list of spheres it touches (Contacts) and raises
// OnEnterBody / OnExitBody on itself and on the other sphere when that list changes.
//
// Ownership: CreateSphere hands out a shared handle and the world keeps one too while the
// sphere is filed (until Destroy or Clear). Contacts, casts and the cluster queries give plain
// pointers, valid while the body or cluster exists: a cluster goes when its last body leaves it
// (or on Clear); a body goes when neither the world nor any handle keeps it, and then it also
// leaves, without events, every Contacts list that still names it. A body may outlive its world;
// it then only stores what it is given.
//
// Not thread-safe. Contact events run synchronously inside the call that changed the contacts;
// their handlers may create, move and destroy bodies.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/bounds.h"

namespace Velmo::Moudule::Cluster {

class World {
 public:
  class Body;
  class Sphere;
  struct Cluster;

  static constexpr int32_t base_cluster_size = 100;
  static constexpr int32_t grow_size = 4;
  // Cells of this edge or more hang directly under the root.
  static constexpr int32_t kRootChildSize = 10'000;
  static constexpr int32_t kRootSize = 999'999'999;
  static constexpr float kRootEdge = 100'000'000.0f;
  // The largest cell whose reach (CheckSize, twice the edge) fits a 32-bit integer: 100 × 4^11.
  static constexpr int32_t kMaxClusterSize = 419'430'400;
  // Spheres up to this radius have a cell (edge at least the diameter, at most kMaxClusterSize).
  static constexpr float kMaxRadius = 209'715'200.0f;
  // Positions must be finite with every coordinate within ±kMaxCoordinate.
  static constexpr float kMaxCoordinate = 1e9f;

  // Thrown text for a negative radius.
  static constexpr const char* kNegativeRadius = "Negetive radius!";

  struct CastResult {
    std::vector<Body*> bodies;
    // The visited clusters, root first, depth first; only when they were asked for.
    std::optional<std::vector<const Cluster*>> clusters;
  };

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Files a new sphere and finds its contacts; the other bodies raise OnEnterBody with it (its
  // own events fire before the caller can subscribe). Throws std::invalid_argument for a
  // negative ("Negetive radius!"), NaN or too large radius and std::out_of_range for a position
  // outside the cell range; nothing changes then.
  std::shared_ptr<Sphere> CreateSphere(const engine::Vector3& position, float radius, uint8_t layer);

  // Every sphere touching the query sphere (distance − radius − sphere radius ≤ 0), whatever its
  // layer: the mask is not applied. Any radius is taken (a NaN radius finds nothing).
  std::vector<Body*> SphereCastAll(const engine::Vector3& point, float radius, uint8_t layerMask) const;
  CastResult SphereCastAll(const engine::Vector3& point, float radius, bool hasClusters, uint8_t layerMask) const;

  // Unfiles the body and removes it from the Contacts of the bodies it touched, which raise
  // OnExitBody with it; its own Contacts and events are left as they are. A body the world does
  // not hold is ignored.
  void Destroy(Body& body);
  // Forgets every cluster and body, so that no later query reaches a body created before.
  void Clear();
  void Dispose() {}

  // The existing clusters of the 27 cells around the point at that size (dx outermost, dz
  // innermost); empty for a size below 1 or a point outside the cell range.
  std::vector<const Cluster*> GetNeborhod(const engine::Vector3& point, int32_t size) const;
  // The cluster of the point at the smallest existing size from `size` up (×4 each step, below
  // 10,000), else the root.
  const Cluster& FindNearestCluster(const engine::Vector3& point, int32_t size) const;
  // The cluster of the point at that size, created with its missing parents when absent.
  // Throws std::invalid_argument for a size outside 1..kMaxClusterSize and std::out_of_range for
  // a point outside the cell range.
  const Cluster& UpsertCluster(const engine::Vector3& point, int32_t size);
  // Id of the cell of the point at that size (same errors as UpsertCluster, size not capped).
  static int64_t GetClusterId(const engine::Vector3& point, int32_t size);
  // Centre of the cell of the point at that size (same errors as GetClusterId).
  static engine::Vector3 GetClusterPosition(const engine::Vector3& point, int32_t size);
  // Links a parentless cluster of this world under its parent (made when missing); a cluster that
  // already has a parent, the root or one of another world is left alone.
  void SetParentCluster(const Cluster& cluster);

  // Every cluster but the root, and every filed body with its cluster, in no particular order.
  std::vector<const Cluster*> GetSubClusters() const;
  std::vector<std::pair<Body*, const Cluster*>> GetDatas() const;
  int Clusters() const { return static_cast<int>(idToCluster_.size()); }
  const Cluster& biggestCluster() const { return *biggestCluster_; }

  // Logs "a&b=c" and, when the layers share no bit, also "a b"; true when they share a bit.
  static bool CheckCollision(uint8_t layerA, uint8_t layerB);

 private:
  // The cell edge for a radius: 100, times 4 while it is below twice the radius.
  // Throws like CreateSphere for a radius without a cell.
  static int32_t ClusterSizeFor(float radius);

  friend class Body;
  friend class Sphere;
  struct Filing {
    std::shared_ptr<Body> keep;
    Cluster* cluster = nullptr;
  };

  Cluster* FindCluster(int64_t id) const;
  Cluster& Upsert(const engine::Vector3& point, int32_t size);
  void LinkToParent(Cluster& child);
  void Unfile(Body& body, Cluster& cluster);
  void RemoveIfEmpty(Cluster& cluster);
  void Visit(const Cluster& cluster, const engine::Vector3& point, float radius, std::vector<Body*>& bodies,
             std::vector<const Cluster*>* clusters) const;
  void RefreshSphere(Sphere& sphere);

  std::unordered_map<int64_t, std::unique_ptr<Cluster>> idToCluster_;
  std::unordered_map<const Body*, Filing> bodyToCluster_;
  std::unordered_set<Body*> living_;  // every body of this world not yet freed
  std::unique_ptr<Cluster> biggestCluster_;
  uint64_t stamp_ = 0;
};

struct World::Cluster {
  int64_t Id = 0;
  int32_t Size = 0;
  int32_t CheckSize = 0;  // 2 × Size: the reach a cast tests against
  engine::Vector3 Position{0.0f};
  Cluster* Parent = nullptr;
  engine::Bounds Bounds;              // edge Size around Position
  engine::Bounds CheckBounds;         // edge 2 × Size around Position
  std::vector<Cluster*> SubClusters;  // in the order they were linked
  std::vector<Body*> Bodies;          // in the order they were filed
};

class World::Body : public std::enable_shared_from_this<Body> {
 public:
  virtual ~Body();
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  uint8_t Layer = 0;  // kept, not used by the queries
  std::any Tag;       // the owner's payload

  World* world() const { return world_; }
  // The bodies that touch this one, in the order they came in.
  const std::vector<Body*>& Contacts() const { return contacts_; }
  engine::Event<Body&> OnEnterBody;
  engine::Event<Body&> OnExitBody;

  const engine::Vector3& Position() const { return position_; }
  // Stores the centre and refreshes; std::out_of_range (nothing changed) outside the cell range.
  void set_Position(const engine::Vector3& position);
  // Refiles the body and brings its contacts up to date.
  virtual void Refresh() {}

 protected:
  Body(World& world, const engine::Vector3& position, uint8_t layer);
  static void CheckPosition(const engine::Vector3& position);

  engine::Vector3 position_;

 private:
  friend class World;
  friend class Sphere;
  // Contact list edits that keep back-links, so a freed body can leave every list naming it.
  bool AddContact(Body& other);
  bool RemoveContact(Body& other);

  World* world_;
  bool isSphere_ = false;
  uint64_t stamp_ = 0;  // scratch mark of the world's set differences
  std::vector<Body*> contacts_;
  std::vector<Body*> listedBy_;  // bodies whose Contacts name this one
};

class World::Sphere final : public World::Body {
  struct Key {};

 public:
  Sphere(Key, World& world, const engine::Vector3& position, float radius, uint8_t layer);

  float Radius() const { return radius_; }
  // Checks (std::invalid_argument as CreateSphere; nothing changed), stores and refreshes.
  void set_Radius(float radius);
  // Checks both first; does nothing when the centre's squared move is below 1e-10 and the radius is equal,
  // else stores both and refreshes once.
  void SetPositionAndRadius(const engine::Vector3& position, float radius);
  void Refresh() override;

 private:
  friend class World;
  float radius_;
};

}  // namespace Velmo::Moudule::Cluster
