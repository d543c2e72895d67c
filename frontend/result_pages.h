#pragma once
// Opens the result page of the race that just ended: the page of the race's mode, made in the
// race scene on first use, shown and entered with the outcome. InstallResultPages() makes the
// race's result hooks open these pages; call it once after each engine start.
#include <memory>

#include "race/race_hooks.h"

namespace engine {
class Texture;
}  // namespace engine

namespace Zandrel {
class ZandrelPlayer;
}  // namespace Zandrel

namespace frontend {

class ResultPage;

void InstallResultPages();

class ResultPages {
 public:
  // The page of `result.mode`, shown and entered; none for a mode without a result page.
  static ResultPage* Open(const race::RaceResult& result);
  // The page opened last in this scene; none before.
  static ResultPage* Current();
  // Hands the first opponent's real time to the open page.
  static void SetOpponentRecord(float seconds);
  // The online race's news for the open online page: a racer left (the view is filled again),
  // or the opponent asked for a rematch.
  static void RacerLeft();
  static void RematchRequestedByOpponent(const Zandrel::ZandrelPlayer* player);
  // The two car pictures of the race being set up (the player's, the opponent's); the next page
  // opened shows them.
  static void SetCarImages(std::shared_ptr<engine::Texture> mine, std::shared_ptr<engine::Texture> theirs);
};

}  // namespace frontend
