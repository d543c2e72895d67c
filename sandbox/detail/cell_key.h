#pragma once
// Cell arithmetic shared by the spatial hashes: the corner of the cell that holds a point and
// the 64-bit id of a cell, the MD5 id of the text "x={0}y={1}z={2}s={3}".
#include <cstdint>
#include <optional>
#include <string>

#include "engine/bounds.h"
#include "engine/math.h"

namespace Velmo::Moudule::Cluster::detail {

// Coordinates up to this magnitude keep every cell corner and centre, at every cell size a
// 32-bit integer can hold, inside the 32-bit range the ids are written from.
inline constexpr float kMaxCoordinate = 1e9f;

struct CellCorner {
  int64_t x = 0, y = 0, z = 0;
};

// Finite and within kMaxCoordinate on every axis: what the public operations accept.
bool IsCellPoint(const engine::Vector3& p);
// size × floor(coordinate / size) per axis, in 64 bits; none for a size below 1 or a coordinate
// that is not finite or too large for 64-bit corners. Also used a little past kMaxCoordinate, for
// the cells next to an accepted point and the parents of cell centres.
std::optional<CellCorner> CornerOf(const engine::Vector3& p, int32_t size);
std::string CellText(const CellCorner& corner, int32_t size);
int64_t CellId(const CellCorner& corner, int32_t size);
// Boxes that only touch on a face, edge or corner meet too.
inline bool Meet(const engine::Bounds& a, const engine::Bounds& b) {
  const engine::Vector3 a0 = a.min(), a1 = a.max(), b0 = b.min(), b1 = b.max();
  return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}
inline engine::Vector3 CornerVector(const CellCorner& c) {
  return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

}  // namespace Velmo::Moudule::Cluster::detail
