#pragma once
// A story dialogue: speakers' turns, each a portrait on one side and sentences in a balloon.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace campaign {

struct DialogueClip {
  struct DialogueItem {
    enum class Position { left = 0, right = 1 };
    struct Sentence {
      std::string message;
      bool isBig = false;
    };
    std::string charachter;  // portrait sprite name
    Position position = Position::left;
    std::vector<Sentence> scentences;
  };
  std::vector<DialogueItem> items;
  bool hideOnEnd = false;

  // Bounds every count and text; false with the reason in `error` when the record is unusable.
  bool FromJson(const nlohmann::json& j, std::string& error);
};

}  // namespace campaign
