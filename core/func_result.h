#pragma once
#include <string>
#include <utility>

namespace Velmo::Core {

// A result value with a success flag and an error text.
template <class T>
struct FuncResult {
  T Item{};
  bool Success = false;
  std::string ErrorMessage;

  static FuncResult Successful(T value) { return {std::move(value), true, {}}; }
  static FuncResult Error(std::string text) { return {T{}, false, std::move(text)}; }
  static FuncResult Make(T value, bool success, std::string text) {
    return {std::move(value), success, std::move(text)};
  }
};

}  // namespace Velmo::Core
