#pragma once
// Velmo::Core::Util: named worker threads, posting work to the main thread, logging from
// any thread, and the shared helpers (MD5 ids, gzip, JSON reads with defaults and merge).
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class AnimationCurve;
class Routine;
struct RoutineHandle;
}  // namespace engine

namespace Velmo::Core {

class MainThreadProcess;
class WorkerThread;  // core/worker_thread.h

class Util {
 public:
  static constexpr const char* kThreadName = "VELMO";

  // --- threads and the main-thread queue ---
  // Starts a thread named "VELMO" running the action; exceptions are logged through the
  // main thread. From a thread that is not "VELMO", the queue's host is made sure to exist first.
  static std::shared_ptr<WorkerThread> Run_newThread(std::function<void()> action);
  // Appends the action to the main-thread queue; callable from any thread.
  static void Run_mainThread(std::function<void()> action);
  // The queue's host (made on first need from a thread that is not "VELMO"; from a "VELMO"
  // thread only what is known, possibly none).
  static MainThreadProcess* mainThreadProcess();
  static void Init();
  // Whether the current thread carries the name "VELMO".
  static bool IsVelmoThread();
  static engine::RoutineHandle StartRoutine(engine::Routine routine);
  static void StopRoutine(engine::RoutineHandle handle);
  // Information line followed by a line break and the call stack's text (ours: the thread name).
  static void Log(std::string_view text);
  static void LogError(const std::exception& e);
  static void LogError(std::string_view text);

  // --- identifiers and digests (MD5, RFC 1321) ---
  // Upper-case hex digest of the text's ASCII bytes (each character outside ASCII counts as '?').
  static std::string CalculateMD5Hash(std::string_view text);
  static std::string CalculateMD5Hash(std::span<const uint8_t> bytes);
  // First 4 (8) bytes of the digest, little-endian, as a signed integer.
  static int32_t CalculateHash(std::string_view text);
  static int64_t CalculateHashLong(std::string_view text);

  // --- gzip (RFC 1952) ---
  static std::vector<uint8_t> Compress(std::span<const uint8_t> bytes);
  static constexpr size_t kMaxDecompressedSize = size_t{64} << 20;
  // Throws std::runtime_error on bad, truncated or empty data and when the inflated bytes
  // would pass `maxSize` (0: kMaxDecompressedSize). Concatenated gzip members are joined.
  static std::vector<uint8_t> Decompress(std::span<const uint8_t> bytes, size_t maxSize = 0);

  // --- JSON reads with defaults: the default when the object is none or not an object, the
  // member is missing or cannot be converted ---
  // A JSON null member gives the empty text; a member that is no string gives its JSON text.
  static std::string AsStringDef(const nlohmann::json* obj, std::string_view name, std::string_view def);
  static int32_t AsIntDef(const nlohmann::json* obj, std::string_view name, int32_t def);
  static double AsDoubleDef(const nlohmann::json* obj, std::string_view name, double def);
  static bool AsBoolDef(const nlohmann::json* obj, std::string_view name, bool def);
  static std::string AsStringDef(const nlohmann::json& obj, std::string_view name, std::string_view def) {
    return AsStringDef(&obj, name, def);
  }
  static int32_t AsIntDef(const nlohmann::json& obj, std::string_view name, int32_t def) {
    return AsIntDef(&obj, name, def);
  }
  static double AsDoubleDef(const nlohmann::json& obj, std::string_view name, double def) {
    return AsDoubleDef(&obj, name, def);
  }
  static bool AsBoolDef(const nlohmann::json& obj, std::string_view name, bool def) {
    return AsBoolDef(&obj, name, def);
  }
  // Applies a document diff: objects recurse (replacing what is not an object), arrays join as
  // a union, other values replace, and null removes the key; with keepRemovals the null is
  // stored instead (a change set that still has to tell its removals).
  static nlohmann::json& MergeDiff(nlohmann::json& into, const nlohmann::json& diff, bool keepRemovals);
  // Merges `second` into `first` (arrays joined as a union by deep equality; a null never
  // replaces a present member) and returns `first`.
  static nlohmann::json& CombineJson(nlohmann::json& first, const nlohmann::json& second);

  static std::string FormatBytes(int64_t bytes);
  // The installation identifier sent at login; "None" on any failure.
  static std::string GetVelmoId();
  // One record per element of a JSON array of objects, read by T::Parse(const nlohmann::json&).
  // Throws std::invalid_argument when the text is no array or an element is no object.
  // Defined in core/util_json_list.h.
  template <class T>
  static std::vector<T> JsonToListOfOvjects(std::string_view jsonArrayText);
  // Makes every key's slopes those of the neighbouring segments (piecewise linear).
  static void SetCurveLinear(engine::AnimationCurve& curve);
};

}  // namespace Velmo::Core
