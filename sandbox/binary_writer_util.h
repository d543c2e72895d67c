#pragma once
// Tagged values and the vector and rotation forms of the network-object wire.
#include <cstdint>

#include "engine/math.h"
#include "sandbox/binary_reader.h"
#include "sandbox/binary_writer.h"
#include "sandbox/net_value.h"

class BinaryWriterUtil {
 public:
  using BinaryReader = Velmo::GameNetwork::General::BinaryReader;
  using BinaryWriter = Velmo::GameNetwork::General::BinaryWriter;
  using NetValue = Velmo::GameNetwork::General::NetValue;

  static void Write(BinaryWriter& w, const engine::Quaternion& q);
  static void Write(BinaryWriter& w, const engine::Vector3& v);
  // One tagged value; its tag follows the value's type.
  static void Write(BinaryWriter& w, const NetValue& value);

  static engine::Vector3 ReadVector3(BinaryReader& r);
  static engine::Vector2 ReadVector2(BinaryReader& r);
  static engine::Quaternion ReadQuaternion(BinaryReader& r);
  // A str32 of JSON text parsed into a tree (an empty tree for text that is no JSON object).
  static Velmo::GameNetwork::General::FlexDataPtr ReadFlexData(BinaryReader& r);
  // One tagged value: null for the tags 100 and 200. A tag no writer produces leaves the rest
  // of the stream unreadable, so it throws BadDataError.
  static NetValue ReadObject(BinaryReader& r);
};
