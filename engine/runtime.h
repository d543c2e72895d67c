#pragma once
// One run of the engine and the state of the libraries above it.
//
// The static calls of every layer (Time::time(), VelmoServer::Request, GameNetwork::...) act on
// the current Engine. app/ owns one for the whole run; each test makes its own and drops it, so no
// state outlives the run that made it and nothing needs a reset list.
//
// A library keeps what used to be its static fields in one plain struct and reaches it with
// engine::State<T>(): made on first use, destroyed with the engine, in the reverse order of making.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class Engine {
 public:
  // Becomes the current engine; one made on demand before it is dropped first.
  Engine();
  // Destroys every object (with their destroy calls) and stops every routine, then drops the
  // library states; afterwards a new engine is made on demand.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current engine; when none is, one is made and kept until the next Engine or exit.
  static Engine& Current() { return current_ ? *current_ : MakeCurrent(); }
  static bool HasCurrent() { return current_ != nullptr; }

  // The state of type T of this engine, default-constructed on first use. Main thread only.
  template <class T>
  T& State() {
    const size_t id = TypeId<T>();
    if (id < states_.size() && states_[id]) [[likely]]
      return static_cast<Holder<T>*>(states_[id].holder.get())->value;
    return MakeState<T>(id);
  }

 private:
  friend class Runtime;
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };
  struct Slot {
    std::unique_ptr<HolderBase> holder;
    explicit operator bool() const { return holder != nullptr; }
  };

  static Engine& MakeCurrent();
  template <class T>
  [[gnu::noinline]] T& MakeState(size_t id) {
    if (id >= states_.size()) states_.resize(id + 1);
    states_[id] = Slot{std::make_unique<Holder<T>>()};
    order_.push_back(id);
    return static_cast<Holder<T>*>(states_[id].holder.get())->value;
  }
  static size_t NextTypeId();
  template <class T>
  static size_t TypeId() {
    static const size_t id = NextTypeId();
    return id;
  }
  void DropStates();

  static inline Engine* current_ = nullptr;
  std::vector<Slot> states_;
  std::vector<size_t> order_;  // ids in the order their states were made
};

// The library state of type T of the current engine.
template <class T>
T& State() {
  return Engine::Current().State<T>();
}

}  // namespace engine
