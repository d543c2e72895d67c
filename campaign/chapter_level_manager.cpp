/*
 * Turns the campaign's JSON into chapters, levels and side games, and answers questions about
 * stars and progress. GetInstance finds or creates the table; a new one is filled by FromJson,
 * which refuses the whole content at the first fault, and Init then works out rewards and done
 * flags from the design curves and saved progress. The index lookups go through GetInstance and so
 * may trigger that load, while the two boss queries use p() and answer empty or -1 without a
 * table. Returned pointers lead into the table's own lists, so another FromJson ends them.
 */
#include "campaign/chapter_level_manager.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/util_old.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "garage/design_manager.h"
#include "network/game_network.h"
#include "race/race_scenes.h"

namespace campaign {

namespace {

using nlohmann::json;
using GameType = race::GameProperty::GameType;

struct TableState {
  engine::Ref<ChapterLevelManager> p;
};
TableState& State() { return engine::State<TableState>(); }

// Drops the fraction, so 1234.9 gives 1234. Converting a float outside the int32 range is
// undefined behaviour, hence the clamp to two billion either way, and NaN or infinity gives 0.
int32_t Truncate(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f));
}

// Reads of one content record; the first fault is kept with the entry it names.
class Reader {
 public:
  // Keeps references to the record and to the error text, so both must outlive the reader. Readers
  // of nested records are given the same error text: a fault in an inner one also makes ok() false
  // on the outer one, and the reads themselves go on with defaults until somebody asks.
  Reader(const json& j, std::string where, std::string& error) : j_(j), where_(std::move(where)), error_(error) {}

  bool ok() const { return error_.empty(); }
  // Returns false so that a caller can report and leave in one statement. Later faults are
  // dropped, since they may only follow from the first.
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = where_ + ": " + why;
    return false;
  }
  const std::string& where() const { return where_; }

  // An absent key gives def without a range check, so a caller may pass a default outside lo to hi
  // as a mark for "not given". The value is compared as 64 bits before it is narrowed; otherwise
  // 4294967297 would pass as 1. A number written as 3.0 is refused, because the parser stores it
  // as floating point.
  int32_t Int(const char* key, int32_t def, int32_t lo, int32_t hi) {
    const auto it = j_.find(key);
    if (it == j_.end()) return def;
    if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi) {
      Fail(std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi));
      return def;
    }
    return it->get<int32_t>();
  }
  float Float(const char* key, float def, float lo, float hi) {
    const auto it = j_.find(key);
    if (it == j_.end()) return def;
    // A value that is not a number becomes NaN, which fails both comparisons, so the one negated
    // test below catches wrong types as well as wrong ranges.
    const double v = it->is_number() ? it->get<double>() : NAN;
    if (!(v >= lo && v <= hi)) {
      Fail(std::string("\"") + key + "\" must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return def;
    }
    return static_cast<float>(v);
  }
  bool Bool(const char* key, bool def) {
    const auto it = j_.find(key);
    if (it == j_.end()) return def;
    if (!it->is_boolean()) return Fail(std::string("\"") + key + "\" must be true or false"), def;
    return it->get<bool>();
  }
  std::string Text(const char* key, const std::string& def = {}) {
    const auto it = j_.find(key);
    if (it == j_.end()) return def;
    // The length is counted in bytes, so text outside ASCII reaches the limit with fewer letters.
    if (!it->is_string() || it->get_ref<const std::string&>().size() > ChapterLevelManager::kMaxText)
      return Fail(std::string("\"") + key + "\" must be a text of at most " +
                  std::to_string(ChapterLevelManager::kMaxText) + " bytes"),
             def;
    return it->get<std::string>();
  }
  // The array under key (empty when absent); a fault when it is not one or is longer than max.
  const json& Array(const char* key, size_t max) {
    // Static because the method returns a reference; a local array would be gone by the time the
    // caller loops over it. An empty result can mean an absent key or a fault, so callers ask ok()
    // before they judge the length.
    static const json empty = json::array();
    const auto it = j_.find(key);
    if (it == j_.end()) return empty;
    if (!it->is_array()) return Fail(std::string("\"") + key + "\" must be a list"), empty;
    if (it->size() > max)
      return Fail(std::string("\"") + key + "\" holds " + std::to_string(it->size()) + " entries, at most " +
                  std::to_string(max)),
             empty;
    return *it;
  }

 private:
  const json& j_;
  std::string where_;
  std::string& error_;
};

// Appends one entry per opponent: the car's name and its whole record as JSON text. On a fault the
// entries already read stay in out, which does no harm as the caller then drops the entire table.
bool ReadOpponents(Reader& r, const json& list, std::vector<race::OtherPlayer>& out, std::string& error) {
  for (size_t i = 0; i < list.size(); ++i) {
    const json& o = list[i];
    const std::string where = r.where() + " opponent " + std::to_string(i);
    // The contains test has to come first: operator[] on a const json object must not be given a
    // missing key.
    const json* car = o.is_object() && o.contains("car") ? &o["car"] : nullptr;
    if (!car || !car->is_object() || !car->contains("name") || !(*car)["name"].is_string() ||
        (*car)["name"].get_ref<const std::string&>().empty()) {
      error = where + ": needs a car record with a \"name\"";
      return false;
    }
    std::string text = car->dump();
    if (text.size() > ChapterLevelManager::kMaxText) {
      error = where + ": the car record is longer than " + std::to_string(ChapterLevelManager::kMaxText) + " bytes";
      return false;
    }
    out.push_back({(*car)["name"].get<std::string>(), std::move(text)});
  }
  return true;
}

bool KnownScene(const std::string& name) {
  return std::any_of(race::kRaceScenes.begin(), race::kRaceScenes.end(), [&](const char* s) { return name == s; });
}

// The design curves the rewards come from: the scene's table, else the content's.
struct Design {
  std::function<int32_t(int32_t)> recomended, yByStar;
  engine::AnimationCurve scoreReward2Y, ladderIndex2Y;
};

}  // namespace

// --- dialogues ---

bool DialogueClip::FromJson(const json& j, std::string& error) {
  // Expects error to be empty on entry, because the readers only record a fault into an empty text
  // and the result is error.empty(). Items are cleared first, so reading a second clip into the
  // same object does not append to the first. After a fault the items may be partly filled and
  // should not be used.
  if (!j.is_object()) return error = "a dialogue must be an object", false;
  Reader r(j, "dialogue", error);
  hideOnEnd = r.Bool("hideOnEnd", false);
  items.clear();
  const json& list = r.Array("items", ChapterLevelManager::kMaxEntries);
  for (size_t i = 0; r.ok() && i < list.size(); ++i) {
    if (!list[i].is_object()) return error = "dialogue item " + std::to_string(i) + ": must be an object", false;
    Reader ri(list[i], "dialogue item " + std::to_string(i), error);
    DialogueItem item;
    item.charachter = ri.Text("charachter");
    // The range 0 to 1 is checked before the cast, so the enum cannot take a value outside it.
    item.position = static_cast<DialogueItem::Position>(ri.Int("position", 0, 0, 1));
    const json& sentences = ri.Array("scentences", ChapterLevelManager::kMaxEntries);
    for (size_t k = 0; ri.ok() && k < sentences.size(); ++k) {
      if (!sentences[k].is_object())
        return error = "dialogue item " + std::to_string(i) + " sentence " + std::to_string(k) + ": must be an object",
               false;
      Reader rs(sentences[k], "dialogue item " + std::to_string(i) + " sentence " + std::to_string(k), error);
      DialogueItem::Sentence s;
      s.message = rs.Text("message");
      s.isBig = rs.Bool("isBig", false);
      item.scentences.push_back(std::move(s));
    }
    items.push_back(std::move(item));
  }
  return error.empty();
}

// --- the table ---

bool ChapterLevelManager::FromJson(const json& j, std::string& error) {
  // Starts from an empty table and ends either complete or empty again. Clearing inited makes the
  // next Init work out rewards and flags for the new records.
  error.clear();
  chapters.clear();
  dialogues.clear();
  inited = false;
  // Takes every exit after a fault, so that no half-read table stays behind; the error text is set
  // before it is called.
  const auto fail = [&] {
    chapters.clear();
    dialogues.clear();
    return false;
  };
  if (!j.is_object()) return error = "the campaign must be an object", fail();
  Reader root(j, "campaign", error);
  // Dialogues are read before the chapters because levels name their clips, and those names are
  // checked against this map.
  if (const auto d = j.find("dialogues"); d != j.end()) {
    if (!d->is_object() || d->size() > kMaxEntries * 4)
      return error = "campaign: \"dialogues\" must be an object of at most " + std::to_string(kMaxEntries * 4) +
                     " dialogues",
             fail();
    for (const auto& [name, clip] : d->items()) {
      DialogueClip c;
      // A text of its own lets the clip start without an error and lets the message be prefixed
      // with the clip's name.
      std::string why;
      if (!c.FromJson(clip, why)) return error = "dialogue \"" + name + "\": " + why, fail();
      dialogues.emplace(name, std::move(c));
    }
  }
  const json& list = root.Array("chapters", kMaxChapters);
  if (!root.ok()) return fail();
  if (list.empty()) return error = "campaign: there are no chapters", fail();
  // An empty name means that the level has no clip there and is accepted.
  const auto knownClip = [this](const std::string& name) { return name.empty() || dialogues.count(name) > 0; };

  int32_t starsBefore = 0;  // stars the earlier chapters give
  chapters.resize(list.size());
  for (size_t c = 0; c < list.size(); ++c) {
    const std::string where = "chapter " + std::to_string(c);
    if (!list[c].is_object()) return error = where + ": must be an object", fail();
    Reader r(list[c], where, error);
    GameChapter& ch = chapters[c];
    ch.title = r.Text("title", ch.title);
    ch.desc = r.Text("desc", ch.desc);
    ch.unlockStars = r.Int("unlockStars", 0, 0, 100000);
    ch.mapStages = r.Int("mapStages", 0, 0, 100000);
    if (!r.ok()) return fail();
    if (c > 0 && ch.unlockStars < chapters[c - 1].unlockStars)
      return error = where + ": opens at " + std::to_string(ch.unlockStars) + " stars, before chapter " +
                     std::to_string(c - 1) + " (" + std::to_string(chapters[c - 1].unlockStars) + ")",
             fail();
    // Keeps the campaign winnable: a chapter may not ask for more stars than the chapters before
    // it can give. If chapter 0 gives 30, chapter 1 may ask for 30 but not 31. Nothing comes
    // before chapter 0, so it has to open at 0.
    if (ch.unlockStars > starsBefore)
      return error = where + ": needs " + std::to_string(ch.unlockStars) + " stars, the chapters before it give " +
                     std::to_string(starsBefore),
             fail();

    const json& levels = r.Array("levels", kMaxEntries);
    if (!r.ok()) return fail();
    if (levels.empty()) return error = where + ": has no levels", fail();
    // Running total of the stars the levels read so far can give. Level thresholds are compared
    // with it as it grows, side games with its final value, so the levels must be read first.
    int32_t chapterStars = 0;
    ch.levels.resize(levels.size());
    for (size_t l = 0; l < levels.size(); ++l) {
      const std::string at = where + " level " + std::to_string(l);
      if (!levels[l].is_object()) return error = at + ": must be an object", fail();
      Reader rl(levels[l], at, error);
      GameLevel& gl = ch.levels[l];
      gl.unlockStars = rl.Int("unlockStars", 0, 0, 100000);
      gl.levelName = rl.Text("levelName");
      gl.levelIndex = rl.Int("levelIndex", 0, 0, 63);
      gl.targetLaps = rl.Int("targetLaps", 3, 1, 20);
      gl.charachterName = rl.Text("charachterName");
      gl.charachter = rl.Text("charachter");
      gl.icon = rl.Text("icon");
      gl.title = rl.Text("title");
      gl.desc = rl.Text("desc");
      gl.beforeLevelClip = rl.Text("beforeLevelClip");
      gl.winClip = rl.Text("winClip");
      gl.loseClip = rl.Text("loseClip");
      const json& missions = rl.Array("missions", kMaxEntries);
      const json& others = rl.Array("otherPlayers", kMaxOpponents);
      if (!rl.ok()) return fail();
      if (!KnownScene(gl.levelName)) return error = at + ": \"" + gl.levelName + "\" is no race scene", fail();
      if (missions.size() != 2)
        return error = at + ": a story level needs exactly two missions, it has " + std::to_string(missions.size()),
               fail();
      for (size_t m = 0; m < missions.size(); ++m) {
        const std::string mat = at + " mission " + std::to_string(m);
        if (!missions[m].is_object()) return error = mat + ": must be an object", fail();
        Reader rm(missions[m], mat, error);
        MissionManager::Mission mission;
        // A missing type comes back as -1, because defaults are not range checked. The next line
        // turns that into a fault, and the mission is only stored when the reader is still ok.
        mission.type = static_cast<MissionManager::MissionType>(rm.Int("type", -1, 0, MissionManager::kMissionTypes - 1));
        if (!missions[m].contains("type")) rm.Fail("needs a \"type\"");
        mission.value = rm.Float("value", 0.0f, 0.0f, 1.0e6f);
        mission.inTotal = rm.Bool("inTotal", false);
        if (!rm.ok()) return fail();
        gl.missionSet.missions.push_back(mission);
      }
      if (!ReadOpponents(rl, others, gl.otherPlayers, error)) return fail();
      if (gl.otherPlayers.empty()) return error = at + ": has no opponents", fail();
      for (const std::string* clip : {&gl.beforeLevelClip, &gl.winClip, &gl.loseClip})
        if (!knownClip(*clip)) return error = at + ": the dialogue \"" + *clip + "\" does not exist", fail();
      if (l > 0 && gl.unlockStars < ch.levels[l - 1].unlockStars)
        return error = at + ": opens at " + std::to_string(gl.unlockStars) + " stars, before the level ahead of it",
               fail();
      // The same rule within a chapter: the first level has to open at 0, and if it gives 5 stars
      // the second may ask for at most 5.
      if (gl.unlockStars > chapterStars)
        return error = at + ": needs " + std::to_string(gl.unlockStars) + " stars, the levels before it give " +
                       std::to_string(chapterStars),
               fail();
      // Added after the check above, so a level's own stars never count towards opening it.
      chapterStars += gl.missionSet.GetTotalStarsCount();
    }
    if (std::none_of(ch.levels.begin(), ch.levels.end(), [](const GameLevel& g) { return g.IsBoss(); }))
      return error = where + ": has no boss level", fail();
    // One marker for each level and one for each star: 10 levels with 50 stars need 60. An absent
    // mapStages reads as 0 and is refused here, since a chapter has at least one level.
    if (ch.mapStages != static_cast<int32_t>(ch.levels.size()) + chapterStars)
      return error = where + ": the map has " + std::to_string(ch.mapStages) + " markers, its " +
                     std::to_string(ch.levels.size()) + " levels and " + std::to_string(chapterStars) +
                     " stars need " + std::to_string(ch.levels.size() + chapterStars),
             fail();

    const json& games = r.Array("secondaryGames", kMaxEntries);
    if (!r.ok()) return fail();
    ch.secondaryGames.resize(games.size());
    for (size_t s = 0; s < games.size(); ++s) {
      const std::string at = where + " side game " + std::to_string(s);
      if (!games[s].is_object()) return error = at + ": must be an object", fail();
      Reader rs(games[s], at, error);
      SecondaryGameLevel& sg = ch.secondaryGames[s];
      sg.type = static_cast<GameType>(rs.Int("type", 2, 1, 4));
      sg.levelName = rs.Text("levelName");
      sg.levelIndex = rs.Int("levelIndex", 0, 0, 63);
      sg.targetLaps = rs.Int("targetLaps", 3, 1, 20);
      sg.unlockStars = rs.Int("unlockStars", 0, 0, 100000);
      sg.title = rs.Text("title");
      sg.desc = rs.Text("desc");
      sg.time = rs.Float("time", 0.0f, 0.0f, 3600.0f);
      sg.recomandedScore = rs.Int("recomandedScore", 120, 0, 100000);
      sg.requiredCar = rs.Text("requiredCar");
      const json& scores = rs.Array("scoreRewards", kMaxEntries);
      const json& ladder = rs.Array("laderGameDatas", kMaxEntries);
      if (!rs.ok()) return fail();
      if (!KnownScene(sg.levelName)) return error = at + ": \"" + sg.levelName + "\" is no race scene", fail();
      // Compared with the whole chapter's stars, not with those of some earlier level, because
      // side games have no place in the order of levels.
      if (sg.unlockStars > chapterStars)
        return error = at + ": needs " + std::to_string(sg.unlockStars) + " stars, the chapter gives " +
                       std::to_string(chapterStars),
               fail();
      for (size_t k = 0; k < scores.size(); ++k) {
        if (!scores[k].is_object()) return error = at + " score " + std::to_string(k) + ": must be an object", fail();
        Reader rk(scores[k], at + " score " + std::to_string(k), error);
        race::ScoreReward reward;
        reward.score = rk.Float("score", 0.0f, 0.0f, 1.0e7f);
        if (!rk.ok()) return fail();
        // Targets must rise strictly. Progress is saved as the number of targets reached, which
        // only makes sense when reaching one means that those before it are reached too. A missing
        // score reads as 0 and so passes only as the first entry.
        if (k > 0 && reward.score <= sg.scoreRewards.back().score)
          return error = at + " score " + std::to_string(k) + ": must be above the one before", fail();
        sg.scoreRewards.push_back(reward);
      }
      for (size_t k = 0; k < ladder.size(); ++k) {
        const std::string lat = at + " race " + std::to_string(k);
        if (!ladder[k].is_object()) return error = lat + ": must be an object", fail();
        Reader rk(ladder[k], lat, error);
        LaderGameItemData race;
        race.recomandedScore = rk.Int("recomandedScore", 120, 0, 100000);
        race.targetLaps = rk.Int("targetLaps", 1, 1, 20);
        const json& others = rk.Array("otherPlayers", kMaxOpponents);
        if (!rk.ok() || !ReadOpponents(rk, others, race.otherPlayers, error)) return fail();
        if (race.otherPlayers.empty()) return error = lat + ": has no opponents", fail();
        sg.laderGameDatas.push_back(std::move(race));
      }
      // The lists and the time limit are demanded only of the types that use them; for other types
      // they may be left out.
      const bool scored = sg.type == GameType::offlineSpeed || sg.type == GameType::offlinedrift;
      if (scored && sg.scoreRewards.empty()) return error = at + ": a drift or speed game needs score targets", fail();
      if (scored && !(sg.time > 0.0f)) return error = at + ": a drift or speed game needs a time limit", fail();
      if (sg.type == GameType::offlineLader && sg.laderGameDatas.size() < 2)
        return error = at + ": a ladder needs at least two races, it has " + std::to_string(sg.laderGameDatas.size()),
               fail();
    }
    starsBefore += chapterStars;
  }
  // Back links last: the lists no longer move.
  for (size_t c = 0; c < chapters.size(); ++c) {
    chapters[c].chapter = static_cast<int32_t>(c);
    for (size_t l = 0; l < chapters[c].levels.size(); ++l) {
      GameLevel& gl = chapters[c].levels[l];
      // Points into chapters, so adding or removing chapters after this pass would leave the
      // levels and side games with dangling links, and their IsUnlocked follows those links.
      gl.chapter = &chapters[c];
      gl.chapterNumber = static_cast<int32_t>(c);
      gl.level = static_cast<int32_t>(l);
    }
    for (size_t s = 0; s < chapters[c].secondaryGames.size(); ++s) {
      SecondaryGameLevel& sg = chapters[c].secondaryGames[s];
      sg.chapter = &chapters[c];
      sg.chapterNumber = static_cast<int32_t>(c);
      sg.level = static_cast<int32_t>(s);
    }
  }
  return true;
}

// Does its work once after each FromJson; later calls return at once, which lets GetInstance call
// it every time. It needs the chapter and level numbers that FromJson sets last, since the mission
// sets and saved progress are looked up by them.
void ChapterLevelManager::Init() {
  if (inited) return;
  inited = true;
  Design design;
  engine::Object* own = nullptr;
  // The rewards need the design tables. When no manager is present, for example outside the scene
  // that holds one, a temporary one is loaded and removed again at the end.
  if (!garage::DesignManager::p()) {
    own = engine::Object::Create("CampaignDesign");
    own->AddComponent<garage::DesignManager>()->LoadContent();
  }
  const garage::DesignManager* d = garage::DesignManager::p();
  // Copied, so the loops below do not depend on the manager's own curves; without a manager they
  // are default curves.
  const engine::AnimationCurve scoreCurve = d ? d->scoreReward2Y : engine::AnimationCurve();
  const engine::AnimationCurve ladderCurve = d ? d->ladderIndex2Y : engine::AnimationCurve();
  // A list of one entry takes the curve's end: the position of its only reward is 1.
  const auto at = [](size_t i, size_t n) { return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f; };
  for (GameChapter& ch : chapters) {
    // Reset because the loop below adds each level's stars to it.
    ch.totalStars = 0;
    for (GameLevel& gl : ch.levels) {
      gl.recomandedScore = garage::DesignManager::GetRecomendedByStar(gl.unlockStars);
      gl.firstCointReward = Velmo::Core::Util_old::ReoundCost(garage::DesignManager::GetYByStar(gl.unlockStars), 500);
      gl.missionSet.Init(gl.chapterNumber, gl.level);
      gl.isDone = gl.missionSet.positionStars == 3;
      ch.totalStars += gl.gettotalStars();
    }
    for (SecondaryGameLevel& sg : ch.secondaryGames) {
      const float base = static_cast<float>(garage::DesignManager::GetYByStar(sg.unlockStars));
      if (sg.type == GameType::offlineSpeed || sg.type == GameType::offlinedrift) {
        const int32_t k = Zandrel::GameNetwork::GetInteger(SecondaryGameLevel::ScoreRewardKey(sg.level), 0);
        for (size_t i = 0; i < sg.scoreRewards.size(); ++i) {
          // The saved number is a count, so 2 marks entries 0 and 1 as done. The signed comparison
          // matters: as an unsigned value a negative count would mark every entry.
          sg.scoreRewards[i].isDone = static_cast<int64_t>(i) < k;
          // The curve is read at the entry's place in the list, from 0 for the first to 1 for the
          // last. With three targets the middle one sits at 0.5; if the curve gives 0.5 there and
          // base is 1000, it pays 500 coins.
          sg.scoreRewards[i].rewardCoin = Truncate(scoreCurve.Evaluate(at(i, sg.scoreRewards.size())) * base);
        }
      } else if (sg.type == GameType::offlineLader) {
        const int32_t k = sg.GetLastLaderIndex();
        for (size_t i = 0; i < sg.laderGameDatas.size(); ++i) {
          sg.laderGameDatas[i].isDone = static_cast<int64_t>(i) < k;
          sg.laderGameDatas[i].reward = Truncate(ladderCurve.Evaluate(at(i, sg.laderGameDatas.size())) * base);
        }
      }
    }
  }
  // Removed only now, because the calls to DesignManager in the loops still rely on it.
  if (own) engine::Object::DestroyImmediate(own);
}

void ChapterLevelManager::Awake() {
  // The first table to wake stays current; a later one does not replace it.
  if (!State().p) State().p = this;
}

void ChapterLevelManager::OnDestroy() {
  if (State().p == this) State().p = nullptr;
}

ChapterLevelManager* ChapterLevelManager::p() { return State().p.get(); }

// Looks for the current table, then for a scene object of that name that carries one, and only
// then creates its own, which outlives scene changes. A table found in the scene is used as it
// stands, without reading the resource. When the content is refused the fault is logged and the
// empty table stays current, so the load is not tried again on each call and the index lookups
// answer null.
ChapterLevelManager* ChapterLevelManager::GetInstance() {
  ChapterLevelManager* table = p();
  if (!table) {
    if (engine::Object* o = engine::Object::Find("ChapterLevelManager")) table = o->GetComponent<ChapterLevelManager>();
    if (!table) {
      engine::Object* o = engine::Object::Create("ChapterLevelManager");
      engine::Object::DontDestroyOnLoad(o);
      table = o->AddComponent<ChapterLevelManager>();
      std::string error;
      const auto j = engine::Resources::LoadJson(kResource);
      if (!j) error = "the content is missing or unreadable";
      else table->FromJson(*j, error);
      if (!error.empty()) engine::Log::Error(std::string("Campaign: \"") + kResource + "\" refused: " + error);
    }
    State().p = table;
  }
  table->Init();
  return table;
}

// Null for a chapter or level outside the table, negative ones included, so callers may pass an
// index without checking it.
GameLevel* ChapterLevelManager::GetGameLevelData(int32_t chapter, int32_t level) {
  GameChapter* ch = GetChapterByIndex(chapter);
  if (!ch || level < 0 || level >= static_cast<int32_t>(ch->levels.size())) return nullptr;
  return &ch->levels[level];
}

SecondaryGameLevel* ChapterLevelManager::GetSecondaryGameLevelData(int32_t chapter, int32_t index) {
  GameChapter* ch = GetChapterByIndex(chapter);
  if (!ch || index < 0 || index >= static_cast<int32_t>(ch->secondaryGames.size())) return nullptr;
  return &ch->secondaryGames[index];
}

GameChapter* ChapterLevelManager::GetChapterByIndex(int32_t chapter) {
  ChapterLevelManager* t = GetInstance();
  if (chapter < 0 || chapter >= static_cast<int32_t>(t->chapters.size())) return nullptr;
  return &t->chapters[chapter];
}

// Null for an empty name, which is how a level says it has no clip, and for an unknown one.
const DialogueClip* ChapterLevelManager::GetDialogue(const std::string& name) {
  if (name.empty()) return nullptr;
  ChapterLevelManager* t = GetInstance();
  const auto it = t->dialogues.find(name);
  return it == t->dialogues.end() ? nullptr : &it->second;
}

int32_t ChapterLevelManager::getEarnedStars() {
  int32_t sum = 0;
  for (GameChapter& ch : GetInstance()->chapters) sum += ch.getEarnedStars();
  return sum;
}

// Goes by the lead of the player's car, from 0 for the easiest to 3 for the hardest. Against a
// recommended 120, a car of 123 gives 0, 120 to 122 give 1, 117 to 119 give 2 and 116 gives 3. The
// subtraction is done in 64 bits so that extreme scores cannot overflow.
int32_t ChapterLevelManager::CalculateDifficulty(int32_t myCarScore, int32_t recomandedScore) {
  const int64_t d = static_cast<int64_t>(myCarScore) - recomandedScore;
  if (d > 2) return 0;
  if (d >= 0) return 1;
  if (d >= -3) return 2;
  return 3;
}

// Looks only at levels before the given one, so a boss never stands in its own way. A level beyond
// the end of the chapter covers all its levels.
std::string ChapterLevelManager::GetRemaininBossNames(int32_t chapter, int32_t level) {
  std::string names;
  const ChapterLevelManager* t = p();
  if (!t || chapter < 0 || chapter >= static_cast<int32_t>(t->chapters.size())) return names;
  const auto& levels = t->chapters[chapter].levels;
  for (int32_t l = 0; l < level && l < static_cast<int32_t>(levels.size()); ++l)
    if (levels[l].IsBoss() && !levels[l].isDefeated()) names += (names.empty() ? "" : " و ") + levels[l].charachterName;
  return names;
}

// Walks the same levels as GetRemaininBossNames but stops at the first undefeated boss; -1 means
// that none is left or that the chapter does not exist.
int32_t ChapterLevelManager::GetRemaininBossIndex(int32_t chapter, int32_t level) {
  const ChapterLevelManager* t = p();
  if (!t || chapter < 0 || chapter >= static_cast<int32_t>(t->chapters.size())) return -1;
  const auto& levels = t->chapters[chapter].levels;
  for (int32_t l = 0; l < level && l < static_cast<int32_t>(levels.size()); ++l)
    if (levels[l].IsBoss() && !levels[l].isDefeated()) return l;
  return -1;
}

// --- records ---

bool GameChapter::IsUnlocked() const { return ChapterLevelManager::getEarnedStars() >= unlockStars; }

// Summing also refreshes isDone on each level, because GameLevel::getEarnedStars sets it on the
// way.
int32_t GameChapter::getEarnedStars() {
  int32_t sum = 0;
  for (GameLevel& gl : levels) sum += gl.getEarnedStars();
  return sum;
}

// Counts the stars of the level's own chapter, whereas a chapter opens by the stars of the whole
// campaign. Without a back link the level stays locked.
bool GameLevel::IsUnlocked() const { return chapter && chapter->getEarnedStars() >= unlockStars; }

int32_t GameLevel::getEarnedStars() {
  isDone = missionSet.positionStars == 3;
  return missionSet.GetEarnedStarsCount();
}

std::string SecondaryGameLevel::ScoreRewardKey(int32_t index) {
  return "ScoreRewardSecondary.ChapterChapterLevelManager+GameChapter.level" + std::to_string(index);
}
std::string SecondaryGameLevel::LaderKey(int32_t index) {
  return "LaderSecondary.ChapterChapterLevelManager+GameChapter.level" + std::to_string(index);
}

bool SecondaryGameLevel::IsUnlocked() const { return chapter && chapter->getEarnedStars() >= unlockStars; }

// The last flag is enough, since flags are set from a count and the last one can only be set when
// all before it are. Types other than these three are never completed.
bool SecondaryGameLevel::IsCompleted() const {
  if (type == GameType::offlineSpeed || type == GameType::offlinedrift)
    return !scoreRewards.empty() && scoreRewards.back().isDone;
  if (type == GameType::offlineLader) return !laderGameDatas.empty() && laderGameDatas.back().isDone;
  return false;
}

int32_t SecondaryGameLevel::GetLastLaderIndex() const { return Zandrel::GameNetwork::GetInteger(LaderKey(level), 0); }

// Saves the number of races won and brings the flags in line with it at once, because Init will
// not run again to do so. A value of 2 marks races 0 and 1; a smaller value later clears flags
// again.
void SecondaryGameLevel::SetLaderData(int32_t value) {
  Zandrel::GameNetwork::SetInteger(LaderKey(level), value);
  for (size_t i = 0; i < laderGameDatas.size(); ++i) laderGameDatas[i].isDone = static_cast<int64_t>(i) < value;
}

// Works like SetLaderData, with the number of score targets reached.
void SecondaryGameLevel::SetScoreRewardData(int32_t value) {
  Zandrel::GameNetwork::SetInteger(ScoreRewardKey(level), value);
  for (size_t i = 0; i < scoreRewards.size(); ++i) scoreRewards[i].isDone = static_cast<int64_t>(i) < value;
}

// Joins the side game's index in its chapter and the name of its type with a colon, so index 2
// starts with "2:".
std::string SecondaryGameLevel::GetCodeName() const { return std::to_string(level) + ":" + race::GameTypeName(type); }

}  // namespace campaign
