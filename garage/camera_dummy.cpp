/*
 * Keeps a shared list that anchors join when they wake and leave when they are destroyed; lookups
 * walk it in waking order.
 */
#include "garage/camera_dummy.h"

#include <algorithm>
#include <cctype>

#include "engine/runtime.h"

namespace garage {

namespace {
struct DummyState {
  std::vector<engine::Ref<CameraDummy>> all;
};
DummyState& S() { return engine::State<DummyState>(); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // Sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

CameraDummy* CameraDummy::Find(const std::string& name) {
  for (auto& d : S().all)
    if (d && SameIgnoringCase(d->codeName, name)) return d.get();
  return nullptr;
}

const std::vector<engine::Ref<CameraDummy>>& CameraDummy::allDummies() { return S().all; }

void CameraDummy::Awake() { S().all.emplace_back(this); }

void CameraDummy::OnDestroy() {
  auto& all = S().all;
  // Entries whose anchor is already gone are dropped in the same pass.
  all.erase(std::remove_if(all.begin(), all.end(), [this](const auto& d) { return !d || d.get() == this; }), all.end());
}

}  // namespace garage
