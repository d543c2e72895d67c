/*
 * Two guards for tests: the constructor saves the setting in force and replaces it, and the
 * destructor puts the saved one back.
 */
#pragma once
// Switches the process locale (C and C++) for the life of the object.
#include <clocale>
#include <locale>
#include <string>

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    // A null name only queries; the result is copied because later setlocale calls may overwrite
    // it.
    previousC_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, name) == nullptr) return;
    try {
      previousCpp_ = std::locale::global(std::locale(name));
      ok_ = true;
    } catch (const std::runtime_error&) {
      std::setlocale(LC_ALL, previousC_.c_str());
    }
  }
  ~ScopedLocale() {
    if (!ok_) return;
    std::locale::global(previousCpp_);
    // Comes last because std::locale::global also sets the C locale when given a named locale.
    std::setlocale(LC_ALL, previousC_.c_str());
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  std::string previousC_;
  std::locale previousCpp_;
};

// Sets the device culture for the life of the object.
#include "core/culture.h"

class ScopedCulture {
 public:
  explicit ScopedCulture(const char* name) : previous_(Velmo::Core::Culture::Device().name) {
    Velmo::Core::Culture::SetDevice(name);
  }
  ~ScopedCulture() { Velmo::Core::Culture::SetDevice(previous_); }
  ScopedCulture(const ScopedCulture&) = delete;
  ScopedCulture& operator=(const ScopedCulture&) = delete;

 private:
  std::string previous_;
};
