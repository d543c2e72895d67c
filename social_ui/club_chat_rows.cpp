/*
 * Fills the rows of the club chat: text bubbles, friendly-race requests and the two-player view of
 * a running or finished race. A bubble is first given its side, then its message, whose type picks
 * the text or the race layout; the height is read after that. The race row follows the request's
 * status: while matching it hands the message to an embedded bubble, later it fills two player
 * slots itself. Button handlers are reached by name through the method tables and act on the
 * message or accounts stored by the last fill.
 */
#include "social_ui/club_chat_rows.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/util_old.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "frontend/menu_manager.h"
#include "garage/car_logo_name_viewer.h"
#include "network/session_member.h"
#include "race/game_property.h"
#include "race/universal_game_mnager.h"
#include "social/velmo_server_clan.h"
#include "social_ui/club_menu.h"
#include "social_ui/detail/view.h"
#include "social_ui/profile_image_viewer.h"
#include "ui/farsi_old.h"
#include "vehicle/car.h"

namespace social_ui {

using detail::SetActive;
using detail::SetText;
using Zandrel::Club;
using Clan = backend::VelmoServer::Clan;
using RequestStatus = Clan::MatchRequestInClan::Status;

namespace {

void Scale(const engine::Ref<engine::Object>& o, const engine::Vector3& s) {
  if (engine::Object* obj = o.get()) obj->transform().set_localScale(s);
}
template <class T>
void ScaleOf(const engine::Ref<T>& c, const engine::Vector3& s) {
  if (T* comp = c.get()) comp->transform().set_localScale(s);
}
void Anchor(const engine::Ref<ui::CustomTextMesh>& t, engine::TextAnchor anchor) {
  if (ui::CustomTextMesh* mesh = t.get())
    if (engine::TextMesh* tm = mesh->GetTextMesh()) tm->anchor = anchor;
}
engine::Vector2 WorldSize(const engine::Ref<ui::CustomTextMesh>& t) {
  ui::CustomTextMesh* mesh = t.get();
  engine::TextMesh* tm = mesh ? mesh->GetTextMesh() : nullptr;
  // A text without a mesh measures as zero, so the layout falls back to its margins alone.
  if (!tm) return {0.0f, 0.0f};
  const engine::Vector3 s = tm->bounds().size();
  return {s.x, s.y};
}

// The player's current car record with its "score", as the friendly-race requests send it.
nlohmann::json CurrentCarWithScore() {
  frontend::MenuManager* menu = frontend::MenuManager::p();
  const nlohmann::json* record = menu ? menu->GetCurrentCarData() : nullptr;
  // Works on a copy, so adding "score" does not alter the menu's own car record. Without a record
  // the result starts as an empty object.
  nlohmann::json car = record ? *record : nlohmann::json::object();
  if (menu && menu->currentCar) car["score"] = static_cast<int>(menu->currentCar->score);
  return car;
}

}  // namespace

// --- the bubble ------------------------------------------------------------------------------

void ClubChatItemView::SetSide(bool mine) {
  // SetFriendlyMatchMessage reads isMine to choose the buttons, so the side must be set before the
  // message.
  isMine = mine;
  const float x = mine ? 1.0f : -1.0f;
  // Another member's bubble is the same layout mirrored by an x scale of -1. The parts below get
  // the same sign again, so under the mirrored root -1 * -1 = 1 and names, times and pictures
  // still read the right way round.
  Scale(rootView, {x, 1, 1});
  for (const auto* t : {&userNameTxt, &timeTxt}) ScaleOf(*t, {x, 1, 1});
  ScaleOf(imageViewer, {x, 1, 1});
  Scale(requestFriendlyMatchView, {x, 1, 1});
  Scale(textMessageView, {x, 1, 1});
  ScaleOf(carLogo, {0.7f * x, 0.7f, 0.7f});
  const auto upper = mine ? engine::TextAnchor::UpperRight : engine::TextAnchor::UpperLeft;
  Anchor(userNameTxt, upper);
  Anchor(messageTxt, upper);
  Anchor(timeTxt, mine ? engine::TextAnchor::LowerRight : engine::TextAnchor::LowerLeft);
  if (engine::SpriteRenderer* bg = dialougBg.get()) bg->color = mine ? engine::Color::white() : otherDialougeBg;
  if (engine::SpriteRenderer* bg = friendlyMatchDialougeBg.get())
    bg->color = mine ? engine::Color::white() : otherDialougeBg;
}

void ClubChatItemView::SetMine() { SetSide(true); }
void ClubChatItemView::SetOther() { SetSide(false); }

void ClubChatItemView::SetMessage(const Club::ChatPtr& message) {
  // Stored even when null, so that GetHeight and the button handlers no longer act on the previous
  // message.
  item = message;
  if (!message) return;
  const Club::ClubUser sender = message->user();
  // The name has to be in place before the layout, because LayoutText measures it for the bubble's
  // width.
  SetText(userNameTxt, sender.nickname());
  if (ProfileImageViewer* v = imageViewer.get()) v->SetAvatar(sender.avatar());
  if (message->type() == ChatMessage::Type::RequestMatch)
    SetFriendlyMatchMessage(message);
  else if (message->type() == ChatMessage::Type::Text)
    SetTextMessage(message);
}

engine::Vector2 ClubChatItemView::LayoutText(const std::string& data) {
  SetActive(textMessageView, true);
  if (dialougBg) dialougBg->gameObject().SetActive(true);
  SetActive(requestFriendlyMatchView, false);
  if (friendlyMatchDialougeBg) friendlyMatchDialougeBg->gameObject().SetActive(false);
  SetActive(carDataArea, false);
  // The text is wrapped and set before it is measured; the bubble's size comes from the wrapped
  // lines.
  SetText(messageTxt, Velmo::Core::Util_old::FixMultiLineString(kWrap, data));
  const engine::Vector2 text = WorldSize(messageTxt);
  const engine::Vector2 name = WorldSize(userNameTxt);
  h = text.y + 1.0f;
  // The wider of text and name decides the width. A text of 3.0 by 0.8 under a name 2.0 wide gives
  // h = 1.8 and a width of max(4.2, 3.25) = 4.2.
  const engine::Vector2 bubble{std::max(text.x + 1.2f, name.x + 1.25f), h};
  if (engine::SpriteRenderer* bg = dialougBg.get()) bg->size = bubble;
  if (ui::CustomTextMesh* t = timeTxt.get()) {
    const engine::Vector3 at = dialougBg ? dialougBg->transform().localPosition() : engine::Vector3(0.0f);
    const float z = t->transform().localPosition().z;
    // The time hangs off the bubble's far lower corner, measured from the background's position.
    // For a bubble of 4.2 by 1.8 the offset is -4.32 in x and -1.75 in y; z is kept so the drawing
    // depth does not change.
    t->transform().set_localPosition({at.x - (bubble.x + 0.12f), at.y - (bubble.y - 0.05f), z});
  }
  return bubble;
}

void ClubChatItemView::SetTextMessage(const Club::ChatPtr& message) {
  LayoutText(message->data());
  SetText(timeTxt, Velmo::Core::Util_old::DateTimeToString(message->datetime()));
}

void ClubChatItemView::SetFriendlyMatchMessage(const Club::ChatPtr& message) {
  SetActive(textMessageView, false);
  if (dialougBg) dialougBg->gameObject().SetActive(false);
  SetActive(requestFriendlyMatchView, true);
  if (friendlyMatchDialougeBg) friendlyMatchDialougeBg->gameObject().SetActive(true);
  SetActive(carDataArea, true);
  // The sender may withdraw the request, the other members may accept it.
  SetActive(cancelFriendlyMatchRequestBTN, isMine);
  SetActive(acceptFriendlyMatchRequestBTN, !isMine);
  // The views are already switched when the car is read, so an exception here is logged and leaves
  // a race row with its old time instead of stopping the chat from being filled.
  try {
    if (const auto car = message->carData()) detail::ShowCar(carImge.get(), carLogo.get(), *car);
    h = 2.0f;
    const Velmo::Core::DateTime local = message->datetime().ToLocalTime();
    char clock[8];
    // The hour is unpadded and the minute has two digits, such as 9:05. The longest clock, 23:59,
    // takes six of the eight bytes with its terminator.
    std::snprintf(clock, sizeof clock, "%d:%02d", local.Hour(), local.Minute());
    SetText(timeTxt, clock);
    if (ui::CustomTextMesh* t = timeTxt.get(); t && friendlyMatchDialougeBg) {
      const engine::Vector3 at = friendlyMatchDialougeBg->transform().localPosition();
      const engine::Vector2 size = friendlyMatchDialougeBg->size;
      t->transform().set_localPosition({at.x - size.x, at.y - size.y, t->transform().localPosition().z});
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Club chat request row: ") + e.what());
  }
}

float ClubChatItemView::GetHeight() const {
  if (!item) return 1.0f;
  switch (item->type()) {
    case ChatMessage::Type::Text: {
      const ui::CustomTextMesh* t = messageTxt.get();
      // The text's overall scale turns the layout height into the row's height: h = 1.8 at scale
      // 0.5 gives 1.8 * 0.5 + 0.3 = 1.2. The scale includes the signs from SetSide, which have to
      // cancel out for the height to stay positive.
      const float scale = t ? t->transform().lossyScale().x : 1.0f;
      return h * scale + 0.3f;
    }
    case ChatMessage::Type::RequestMatch:
      // Race requests have a fixed height; the h set by SetFriendlyMatchMessage is not used here.
      return 2.8f;
    default:
      return 1.0f;
  }
}

void ClubChatItemView::AccpetFriendlyMatch() {
  // The accept call needs the clan message's id, so a row without one does nothing.
  if (!item || !item->MessageInClan) return;
  const nlohmann::json car = CurrentCarWithScore();
  race::GameProperty gp;
  gp.targetLaps = 1;
  // Replaces the whole property with a fresh one-lap one before the accept is sent, so no setting
  // of an earlier race remains in it.
  race::UniversalGameMnager::_gameProperty() = gp;
  if (MyClubPage* page = MyClubPage::p()) page->HideFriendlyMatchDarker();
  item->AcceptMatchRequest(item->MessageInClan->Id, car);
}

void ClubChatItemView::CancelFriendlyMatch() {
  if (item) item->Remove();
  if (MyClubPage* page = MyClubPage::p()) page->HideFriendlyMatchDarker();
}

void ClubChatItemView::ShowProfile() {
  if (ClubMenu* menu = ClubMenu::p(); menu && item) menu->ShowProfile(item->accountId());
}

const engine::MethodTable& ClubChatItemView::methods() const {
  static const engine::MethodTable table = [this] {
    // The qualified call picks the base class's table. A plain virtual call would enter this
    // function again while its static is still being initialised.
    engine::MethodTable t(&engine::Component::methods());
    t.Add("AccpetFriendlyMatch", &ClubChatItemView::AccpetFriendlyMatch);
    t.Add("CancelFriendlyMatch", &ClubChatItemView::CancelFriendlyMatch);
    t.Add("ShowProfile", &ClubChatItemView::ShowProfile);
    return t;
  }();
  return table;
}

void MatchRequestChatItemView::SetMessage(const Club::ChatPtr& message) {
  item = message;
  // Unlike the general bubble this one shows race requests alone; for another type the message is
  // stored but the view stays as it was.
  if (!message || message->type() != ChatMessage::Type::RequestMatch) return;
  const Club::ClubUser sender = message->user();
  SetText(userNameTxt, sender.nickname());
  if (ProfileImageViewer* v = imageViewer.get()) v->SetAvatar(sender.avatar());
  SetFriendlyMatchMessage(message);
}

// --- the friendly-race row -------------------------------------------------------------------

std::vector<MatchResultChatMessage::PlayerData> MatchResultChatMessage::BuildPlayers(const Club::ChatPtr& message) {
  std::vector<PlayerData> players;
  // The conditional yields a temporary pointer, whose life the reference extends to the end of the
  // function.
  const auto& request = message && message->MessageInClan ? message->MessageInClan->MatchRequest : nullptr;
  if (!request) return players;
  for (size_t i = 0; i < request->Members.size() && i < 2; ++i) {
    const auto& member = request->Members[i];
    PlayerData p;
    p.accountId = member.AccountId;
    const auto car = member.MatchInputFlexData ? member.MatchInputFlexData->Item("carData") : nullptr;
    p.carData = engine::ReadJson(car ? car->asString() : std::string());
    // Missing or unreadable car data becomes an empty object, so carData is an object for each
    // player.
    if (!p.carData.is_object()) p.carData = nlohmann::json::object();
    p.clubUser = Club::ClubUser(member.Memeber());
    if (const auto& result = request->Result) {
      // The finish time is found in two steps: the account id leads to the member's result, whose
      // TeamId leads to the team holding the time as its Score.
      for (const auto& m : result->Memebers) {
        if (!m || m->AccountId != member.AccountId) continue;
        for (const auto& team : result->Teams)
          if (team.TeamId == m->TeamId) p.finishTime = team.Score;
        break;
      }
    }
    players.push_back(std::move(p));
  }
  // Sorts indices, not players, so the list keeps the request's member order.
  std::vector<size_t> byTime(players.size());
  for (size_t i = 0; i < byTime.size(); ++i) byTime[i] = i;
  std::stable_sort(byTime.begin(), byTime.end(),
                   [&](size_t a, size_t b) { return players[a].finishTime < players[b].finishTime; });
  // Times of zero or less do not count as finished. With times 0 and 93 the second player gets
  // order 1; with 80 and 80 the stable sort gives it to the first; with no positive time nobody
  // gets it.
  for (const size_t i : byTime)
    if (players[i].finishTime > 0) {
      players[i].order = 1;
      break;
    }
  return players;
}

void MatchResultChatMessage::ChangeMatchView(ChatType type) {
  if (type == ChatType::MatchResult) {
    SetActive(resultMatch, true);
    SetActive(requestMatch, false);
  } else if (type == ChatType::RequestMatch) {
    SetActive(requestMatch, true);
    SetActive(resultMatch, false);
  }
}

void MatchResultChatMessage::SetMessage(ChatType type, const Club::ChatPtr& message) {
  chatItem = message;
  if (!item) item.emplace(message);
  item->cm = message;
  ChangeMatchView(type);
  const auto& request = message && message->MessageInClan ? message->MessageInClan->MatchRequest : nullptr;
  const RequestStatus status = request ? request->status : RequestStatus::None;
  // The status overrides the requested type: a request already in game or decided shows the result
  // view.
  if (status == RequestStatus::InGame || status == RequestStatus::Result) ChangeMatchView(ChatType::MatchResult);
  if (type != ChatType::RequestMatch || !request) return;
  switch (status) {
    case RequestStatus::InMatching:
      RequestMatchInit(message);
      break;
    case RequestStatus::InGame: {
      SetText(timeTxt, "");
      // With no ids stored, ShowProfile finds no slot to open while the race is running.
      userIds.clear();
      for (int slot = 0; slot < 2 && slot < static_cast<int>(request->Members.size()); ++slot) {
        PlayerData p;
        p.accountId = request->Members[static_cast<size_t>(slot)].AccountId;
        p.clubUser = Club::ClubUser(request->Members[static_cast<size_t>(slot)].Memeber());
        // An order of -1 marks a race without a result, which FillUserViewIndex shows as playing.
        p.order = -1;
        FillUserViewIndex(p, slot);
      }
      break;
    }
    case RequestStatus::Result: {
      item->players = BuildPlayers(message);
      SetText(timeTxt, Velmo::Core::Util_old::DateTimeToString(message->datetime()));
      userIds.clear();
      const auto& players = item->players;
      // With fewer than two players the slots keep what they showed, and userIds stays empty.
      if (players.size() < 2) break;
      // The viewer's own entry goes to slot 0. If the viewer is neither player, the second member
      // comes first: members A and B seen by C are shown as B, A.
      const bool playerFirst = players[0].accountId == Zandrel::GameNetwork::GetAccountId();
      const PlayerData& first = playerFirst ? players[0] : players[1];
      const PlayerData& second = playerFirst ? players[1] : players[0];
      FillUserViewIndex(first, 0);
      FillUserViewIndex(second, 1);
      // Must follow the slot order, since ShowProfile uses the slot number as the index.
      userIds = {first.accountId, second.accountId};
      break;
    }
    default:
      break;
  }
}

void MatchResultChatMessage::RequestMatchInit(const Club::ChatPtr& message) {
  chatItem = message;
  MatchRequestChatItemView* bubble = _matchRequestChatItemView.get();
  if (!bubble) return;
  // The message must not be null here; SetMessage ensures it by returning earlier when there is no
  // request. The side is set first, because filling the bubble depends on it.
  if (message->accountId() == Zandrel::GameNetwork::GetAccountId())
    bubble->SetMine();
  else
    bubble->SetOther();
  bubble->SetMessage(message);
}

void MatchResultChatMessage::FillUserViewIndex(const PlayerData& player, int slot) {
  if (slot < 0 || slot > 1) return;
  const size_t i = static_cast<size_t>(slot);
  const std::string nickname = player.clubUser ? player.clubUser->nickname() : std::string("NONE");
  SetText(nameTxts[i], nickname);
  if (ProfileImageViewer* v = profileImages[i].get()) v->SetAvatar(player.clubUser ? player.clubUser->avatar() : "");
  // Order -1 means no result, so the label tells left from playing. With a result, order 1 is the
  // winner and gets the medal; another value is the loser.
  if (player.order == -1)
    outcome[i] = player.isLeft ? kLeft : kPlaying;
  else
    outcome[i] = player.order == 1 ? kWinner : kLoser;
  SetText(recordTxts[i], ui::Farsi_old::ToFarsi_old(outcome[i]));
  detail::ShowCar(carImges[i].get(), carLogoes[i].get(), player.carData);
  slotAccount[i] = player.accountId;
  SetActive(WinMedals[i], player.order == 1);
}

std::string MatchResultChatMessage::ID() const {
  if (item && !item->players.empty()) return item->id();
  return chatItem ? chatItem->id() : std::string();
}

void MatchResultChatMessage::ShowProfile(std::string slot) {
  size_t index = 0;
  try {
    // Text that is no number, or too large a one, throws and is ignored. A value such as "-1"
    // wraps to a huge index, which the range check below rejects.
    index = static_cast<size_t>(std::stoul(slot));
  } catch (const std::exception&) {
    return;
  }
  if (index >= userIds.size()) return;
  if (ClubMenu* menu = ClubMenu::p()) menu->ShowProfile(userIds[index]);
}

const engine::MethodTable& MatchResultChatMessage::methods() const {
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&engine::Component::methods());
    t.Add("ShowProfile", &MatchResultChatMessage::ShowProfile);
    return t;
  }();
  return table;
}

void ChatMessageView::SetItem(const std::string& nickname, const std::string& text) {
  SetText(nickNameText, nickname);
  SetText(textText, text);
}

}  // namespace social_ui
