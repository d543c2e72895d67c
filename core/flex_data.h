#pragma once
// Velmo::Data::FlexData: a typed tree of named nodes mirroring a JSON object.
//
// Object nodes hold named children in insertion order; every other node is a leaf holding one
// value as text tagged with a kind (integer, text, boolean). Floats, dates, embedded JSON and
// entity references are held as text. Three things matter to the synced documents built on it:
//
//  * Reading a missing key creates it: tree["a"]["b"].asString() leaves a and b behind, as empty
//    object nodes, and raises nothing.
//  * Diff tree. A tree may carry a second tree (SetDiff / Pars): every write of a value is copied
//    into the diff tree at the same path (the written node's kind included), so the diff holds the
//    latest value of every node written since it was last cleared. To sync: take
//    diff->ToJObject(), send it, then diff->Clear(). A listener on the diff root's OnChange hears
//    every copied write, which is how a document knows it needs a sync. The root's own name is
//    not part of the path: tree["x"]["y"] lands in diff["x"]["y"].
//  * Change events. Every write raises OnChange on the written node, then on each ancestor up to
//    the root, each once; handlers get (written node's name, new text, node subscribed on).
//
// Merging: Combine(json, AddToDiff, HasChangeEvent) merges a JSON object into the tree. Objects
// recurse, integers become integer leaves, booleans boolean leaves, everything else text leaves
// (null: unset text). Leaf writes go through the normal write path (events up to the root
// always; into the diff unless AddToDiff is false); with HasChangeEvent each member also raises
// the holder's OnChange once. A server push is merged with (false, true): listeners hear it and
// nothing is echoed back. The object is checked before anything is written: a merge that fails
// (an array member, nesting too deep) writes nothing and reports why.
//
// A synced document, end to end:
//   auto diff = FlexData::New();                      // a counting root
//   auto tree = FlexData::Pars(serverObject, diff);   // every node shares `diff`
//   diff->OnChange.Subscribe(markDirty);              // hears every local write
//   sync:  json d = diff->ToJObject(); send {"DomainName": ..., "Diff": d} (offline: fold d into
//          the local change set with Util::CombineJson); diff->Clear(). Clear is itself a write on
//          the diff root, so markDirty hears it once more.
//   push:  tree->Combine(push["Diff"], false, true).
// A push leaves the diff alone: local changes still waiting keep their values and go out at the
// next sync, even for a key the push also set (the tree shows the push's value meanwhile).
//
// Integer leaves written by the typed setter hold 32-bit values; integers read from JSON keep
// their full 64-bit value (asInt of such a leaf falls back to its default, asString has it all).
// Number and date texts use the fixed "en-US" culture. Strings of JSON input in the ISO 8601 form
// "yyyy-MM-ddTHH:mm:ss[.f][Z|+hh:mm]" are dates: building from JSON keeps them as the en-US
// text ("12/25/2023 3:04:05 PM"), a merge as the invariant text ("12/25/2023 15:04:05"); texts
// taken from another tree (Set, Combine of a tree) stay as they are.
// Value texts are held only in protected form (Core::SString). Main thread only.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "core/protected_values.h"
#include "engine/event.h"

namespace Velmo {
class Entity;  // the backend client's remote content record; found through FlexData::EntityLookup
}

namespace Velmo::Data {

// Raised by ToJObject/ToString for a leaf whose text does not fit its kind, and by the
// JSON-to-tree constructors for input nested deeper than FlexData::kMaxDepth.
class FlexDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Outcome of Combine: on failure nothing was written.
struct CombineResult {
  bool Success = true;
  std::string ErrorMessage;
  explicit operator bool() const { return Success; }
};

class FlexData : public std::enable_shared_from_this<FlexData> {
  struct PrivateTag {};

 public:
  using Ptr = std::shared_ptr<FlexData>;
  // The numbers are those of the JSON token kinds; no other number occurs.
  enum class Kind : int32_t { Object = 1, Integer = 6, String = 8, Boolean = 9 };
  // (written node's name, new text or none for unset, the node the handler is subscribed on).
  using ChangeEvent = engine::Event<const std::string&, const std::optional<std::string>&, FlexData&>;
  // Finds an entity by group and name; registered by the backend client.
  using EntityLookupFn = std::function<std::shared_ptr<Entity>(const std::string& group, const std::string& name)>;

  static constexpr int kMaxDepth = 512;

  // --- making trees (nodes live in shared_ptr; the parent link is weak) ---
  // "ROOT", object kind; counts in ChangeId every event raised on it.
  static Ptr New();
  // Named object node (does not count).
  static Ptr New(std::string name);
  // Named node filled from the object (a non-object gives an empty node).
  static Ptr New(std::string name, const nlohmann::json& obj);
  static Ptr New(std::string name, const nlohmann::ordered_json& obj);
  // The tree of a JSON object text, members in text order; null, empty, unparsable, non-object
  // or too deeply nested text gives an empty tree made by New().
  static Ptr Parse(std::string_view text);
  template <class Json>
  requires std::same_as<Json, nlohmann::json> || std::same_as<Json, nlohmann::ordered_json>
  static Ptr Parse(const Json& obj) { return Pars(obj, nullptr); }
  // A root "ROOT" filled from the object, then SetDiff(diff).
  static Ptr Pars(const nlohmann::json& obj, Ptr diff);
  static Ptr Pars(const nlohmann::ordered_json& obj, Ptr diff);
  // Conversions: a New() tree holding the value through the matching setter.
  static Ptr FromString(std::optional<std::string> value);
  static Ptr FromInt(int32_t value);
  static Ptr FromFloat(float value);
  static Ptr FromBool(bool value);
  static Ptr FromDatetime(Core::DateTime value);

  FlexData(PrivateTag, std::string name, bool countsChanges);
  FlexData(const FlexData&) = delete;
  FlexData& operator=(const FlexData&) = delete;

  // --- node fields ---
  ChangeEvent OnChange;
  const std::string& Name() const { return name_; }
  int64_t ChangeId() const { return changeId_; }
  Kind Type() const { return type_; }
  const Ptr& Diff() const { return diff_; }
  Ptr Parent() const { return parent_.lock(); }
  const std::vector<Ptr>& Children() const { return children_; }

  // Sets the diff tree of this node and of all its descendants (none to detach).
  void SetDiff(Ptr diff);

  // --- children ---
  // The child with that key, created first (object kind, no event, diff untouched) if missing.
  FlexData& operator[](std::string_view key);
  FlexData& operator[](int32_t index) { return (*this)[std::to_string(index)]; }
  Ptr Item(std::string_view key);
  // Replaces (same position; the old child loses its parent) or appends the child `key` with a
  // copy of `value`: its children, kind and text. The copy is mirrored into the diff tree (every
  // copied leaf at its path) and one write event is raised for the node itself.
  void Set(std::string_view key, const FlexData& value);
  void Set(int32_t index, const FlexData& value) { Set(std::to_string(index), value); }
  bool Exist(std::string_view key) const { return FindChild(key) != nullptr; }
  std::vector<std::string> GetProperties() const;
  // Object kind, unset text written through the write path, then all children dropped. In the
  // diff tree the node's counterpart loses what it held below and is marked removed.
  void Clear();

  // --- raw text: none means unset; the setter is the write path and keeps the kind ---
  std::optional<std::string> Data() const;
  void Data(std::optional<std::string> text);

  // --- typed writes (each sets the kind, then writes the text) and reads (never change the tree;
  // the Def forms give the default when unset or unreadable, the others the type's zero) ---
  std::string asString() const;
  std::string asStringDef(std::string_view def) const;
  void asString(std::optional<std::string> value);
  int32_t asInt() const { return asIntDef(0); }
  int32_t asIntDef(int32_t def) const;
  void asInt(int32_t value);
  float asFloat() const { return asFloatDef(0.0f); }
  float asFloatDef(float def) const;
  void asFloat(float value);
  bool asBool() const { return asBoolDef(false); }
  bool asBoolDef(bool def) const;
  void asBool(bool value);
  // Written as the "en-US" general text ("M/d/yyyy h:mm:ss tt"); unset or unreadable reads give
  // the minimum date.
  Core::DateTime asDatetime() const { return asDatetimeDef(Core::DateTime::MinValue()); }
  Core::DateTime asDatetimeDef(Core::DateTime def) const;
  void asDatetime(Core::DateTime value);
  // The text parsed as a JSON object; an empty object when unset or not an object.
  nlohmann::json asJobject() const;
  // Writes the object's indented JSON text as a text leaf.
  void asJobject(const nlohmann::json& obj);
  void asJobject(const nlohmann::ordered_json& obj);
  // "group,name" looked up through EntityLookup; none when fewer than two parts, no lookup is
  // registered or no such entity.
  std::shared_ptr<Entity> asEntity() const;
  void asEntity(std::string_view group, std::string_view name);
  template <class E>
  void asEntity(const E& entity) {
    asEntity(entity.group, entity.name);
  }
  static EntityLookupFn EntityLookup;

  // --- JSON ---
  // Object nodes nest; integer leaves become numbers, boolean leaves booleans, any other leaf a
  // string (unset: null). Throws FlexDataError for an integer or boolean leaf whose text does
  // not read as one.
  nlohmann::json ToJObject() const;
  nlohmann::ordered_json ToOrderedJObject() const;
  // Indented JSON text, members in tree order.
  std::string ToString() const;

  // --- a diff tree as sent ---
  // A write of unset text (an unset value, a Clear, a key set to an object) marks the written
  // node's counterpart in the diff tree removed and drops what it held below. DiffToJObject is
  // ToJObject with each removed node that has nothing written below it since as null (whatever
  // its kind); DiffRemovals holds only null at each removed node that was written below since
  // (cleared, then filled again), so applying the removals first and then the diff gives the
  // tree's state. Both are empty objects when there is nothing of the kind.
  nlohmann::json DiffToJObject() const;
  nlohmann::json DiffRemovals() const;

  // --- merging ---
  CombineResult Combine(const nlohmann::json& obj, bool AddToDiff, bool HasChangeEvent);
  CombineResult Combine(const nlohmann::ordered_json& obj, bool AddToDiff, bool HasChangeEvent);
  // Merges other.ToJObject().
  CombineResult Combine(const FlexData& other, bool AddToDiff, bool HasChangeEvent);

 private:
  friend struct FlexDataAccess;

  FlexData* FindChild(std::string_view key) const;
  Ptr AddChild(std::string name);
  void ReplaceOrAppend(Ptr child);
  // The write path: store, mirror into the diff tree, raise events up to the root.
  void Write(std::optional<std::string> text);
  void WriteTyped(Kind kind, std::optional<std::string> text);
  void MirrorIntoDiff(const std::optional<std::string>& text);
  void RaiseUpward(const std::optional<std::string>& text);
  void RaiseHere(const std::string& name, const std::optional<std::string>& value);
  void IndexChild(size_t position);

  std::string name_;
  int64_t changeId_ = 0;
  Kind type_ = Kind::Object;
  Ptr diff_;
  Core::SString data_;  // the value text, only in protected form
  std::weak_ptr<FlexData> parent_;
  FlexData* parentNode_ = nullptr;  // parent_'s node, valid while parent_ has not expired
  void SetParent(FlexData* parent);
  // The parent while it lives, without taking ownership (nothing may run in between that could
  // drop it).
  FlexData* LiveParent() const { return parent_.expired() ? nullptr : parentNode_; }
  std::vector<Ptr> children_;
  // Key lookup for nodes with many children: open addressing over the children's positions,
  // compared by the children's own names.
  struct ChildIndex {
    std::vector<uint64_t> slots;  // (32-bit key hash << 32) | (position + 1); 0 is free
    size_t used = 0;
  };
  static uint32_t KeyHash(std::string_view key);
  std::optional<size_t> IndexFind(std::string_view key) const;
  void IndexInsert(std::string_view key, size_t position);
  // The position of `key`, or none after recording it at `position`.
  std::optional<size_t> IndexFindOrInsert(std::string_view key, size_t position);
  void IndexGrow();
  std::unique_ptr<ChildIndex> index_;
  bool countsChanges_ = false;
  bool removed_ = false;  // in a diff tree: the node was written unset since the diff was cleared
};

}  // namespace Velmo::Data
