#pragma once
// The methods of component types that the network-object framework calls: remote-call targets
// (reached by the name hash of the method's name) and the fixed-step and view updates.
// Component types fill it at start-up:
//   NetMethodRegistry::For<Turret>().RPC("Fire", &Turret::Fire).FixedUpdate("Step", &Turret::Step, 10);
// A remote-call method whose first parameter is `const Player&` gets the calling player there.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "sandbox/net_value.h"
#include "sandbox/player.h"

namespace Velmo::GameNetwork::General {

// A remote call whose arguments do not fit the method.
class NetCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class NetMethodKind { RPC, FixedUpdate, ViewUpdate };

struct NetMethodInfo {
  std::string Name;
  int32_t Hash = 0;
  NetMethodKind Kind = NetMethodKind::RPC;
  int32_t Order = 0;
  bool CallerFirst = false;
  size_t Arity = 0;  // parameters after the caller
  // Throws NetCallError when the arguments do not match the parameters.
  std::function<void(engine::Component&, const Player& caller, std::span<const NetValue> args)> Invoke;
};

// A fixed-step or view-update method found on a registered object.
struct NetObject_MethodClass {
  engine::Ref<engine::Component> component;
  std::shared_ptr<const NetMethodInfo> fieldInfo;
  int32_t Order = 0;
};

// The targets of one method name hash on one component.
struct NetObject_MethodClass2 {
  engine::Ref<engine::Component> component;
  std::vector<std::shared_ptr<const NetMethodInfo>> fieldInfos;
};

class NetMethodRegistry {
 public:
  using MethodList = std::vector<std::shared_ptr<const NetMethodInfo>>;

  template <class T>
  class TypeMethods {
   public:
    template <class... A>
    TypeMethods& RPC(std::string name, void (T::*fn)(A...));
    TypeMethods& FixedUpdate(std::string name, void (T::*fn)(), int32_t order = 0) {
      return Plain(std::move(name), fn, NetMethodKind::FixedUpdate, order);
    }
    TypeMethods& ViewUpdate(std::string name, void (T::*fn)(), int32_t order = 0) {
      return Plain(std::move(name), fn, NetMethodKind::ViewUpdate, order);
    }

   private:
    TypeMethods& Plain(std::string name, void (T::*fn)(), NetMethodKind kind, int32_t order);
  };

  template <class T>
  static TypeMethods<T> For() {
    static_assert(std::is_base_of_v<engine::Component, T>);
    return {};
  }

  // The methods registered for exactly this type (none when it registered nothing).
  static const MethodList* Find(std::type_index type);
  static void Add(std::type_index type, NetMethodInfo info);
  // Name hash of a method name (the same hash the remote-call record carries).
  static int32_t HashOf(const std::string& name);

 private:
  template <class P>
  static decltype(auto) ArgAs(const NetValue& v, size_t index, const std::string& method) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, NetValue>) {
      return (v);
    } else {
      const D* p = std::get_if<D>(&v);
      if (!p)
        throw NetCallError("Argument " + std::to_string(index) + " of " + method + " is " + NetValueTypeName(v) +
                           ", not the parameter's type");
      return (*p);
    }
  }

  template <bool CallerFirst, class T, class Fn, class Tuple, size_t... I>
  static void CallWith(T& target, Fn fn, const Player& caller, std::span<const NetValue> args, const std::string& name,
                       std::index_sequence<I...>) {
    if constexpr (CallerFirst)
      (target.*fn)(caller, ArgAs<std::tuple_element_t<I, Tuple>>(args[I], I, name)...);
    else
      (target.*fn)(ArgAs<std::tuple_element_t<I, Tuple>>(args[I], I, name)...);
  }
};

namespace detail {

template <class... A>
struct CallerSplit {
  static constexpr bool callerFirst = false;
  using Rest = std::tuple<A...>;
};
template <class First, class... A>
struct CallerSplit<First, A...> {
  static constexpr bool callerFirst = std::is_same_v<std::remove_cvref_t<First>, Player>;
  using Rest = std::conditional_t<callerFirst, std::tuple<A...>, std::tuple<First, A...>>;
};

}  // namespace detail

template <class T>
template <class... A>
NetMethodRegistry::TypeMethods<T>& NetMethodRegistry::TypeMethods<T>::RPC(std::string name, void (T::*fn)(A...)) {
  using Split = detail::CallerSplit<A...>;
  using Rest = typename Split::Rest;
  constexpr size_t arity = std::tuple_size_v<Rest>;
  NetMethodInfo info;
  info.Name = name;
  info.Hash = HashOf(name);
  info.Kind = NetMethodKind::RPC;
  info.CallerFirst = Split::callerFirst;
  info.Arity = arity;
  info.Invoke = [fn, name](engine::Component& c, const Player& caller, std::span<const NetValue> args) {
    if (args.size() != arity)
      throw NetCallError(name + " takes " + std::to_string(arity) + " arguments, the call carries " +
                         std::to_string(args.size()));
    NetMethodRegistry::CallWith<Split::callerFirst, T, decltype(fn), Rest>(static_cast<T&>(c), fn, caller, args, name,
                                                                           std::make_index_sequence<arity>{});
  };
  Add(typeid(T), std::move(info));
  return *this;
}

template <class T>
NetMethodRegistry::TypeMethods<T>& NetMethodRegistry::TypeMethods<T>::Plain(std::string name, void (T::*fn)(),
                                                                            NetMethodKind kind, int32_t order) {
  NetMethodInfo info;
  info.Name = name;
  info.Hash = HashOf(name);
  info.Kind = kind;
  info.Order = order;
  info.Invoke = [fn](engine::Component& c, const Player&, std::span<const NetValue>) { (static_cast<T&>(c).*fn)(); };
  Add(typeid(T), std::move(info));
  return *this;
}

}  // namespace Velmo::GameNetwork::General
