#pragma once
// Engine layers of the race scenes.
namespace vehicle::layers {

inline constexpr int Ground = 8;       // what the cars' line-casts stand on
inline constexpr int CarCollider = 9;  // the rigid colliders that follow the cars
inline constexpr int Trigger = 10;     // pickups and flags
inline constexpr int Flare = 11;       // the camera point and the sleeping scenery's ranges
inline constexpr int GroundMask = 1 << Ground;

}  // namespace vehicle::layers
