#pragma once
// Named camera anchors of the showroom, found by code name regardless of case.
#include <string>
#include <vector>

#include "engine/object.h"

namespace garage {

class CameraDummy : public engine::Component {
 public:
  std::string codeName;
  // The first live anchor of that name, ignoring case; none when there is none.
  static CameraDummy* Find(const std::string& name);
  static const std::vector<engine::Ref<CameraDummy>>& allDummies();
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace garage
