#pragma once
// The rows of the club chat: a speech bubble per text line (the player's own on the right, the
// others' mirrored to the left), and a friendly-race row that shows the request bubble while
// the request waits and the two players with their outcome once the race has started or ended.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/sprite.h"
#include "social/game_network_club.h"
#include "ui/custom_text_mesh.h"
#include "ui/shadow_text.h"

namespace garage {
class CarLogoNameViewer;
}

namespace social_ui {

class ProfileImageViewer;

// The chat bubble; its request form serves the friendly-race request (MatchRequestChatItemView).
class ClubChatItemView : public engine::Component {
 public:
  using ChatMessage = Zandrel::Club::ChatMessage;
  static constexpr int kWrap = 40;

  engine::Ref<engine::Object> rootView;
  engine::Ref<ui::CustomTextMesh> userNameTxt, messageTxt, timeTxt;
  engine::Ref<engine::SpriteRenderer> dialougBg, friendlyMatchDialougeBg;
  engine::Ref<ProfileImageViewer> imageViewer;
  engine::Color otherDialougeBg = engine::Color::white();
  engine::Ref<engine::Object> textMessageView, requestFriendlyMatchView, carDataArea;
  engine::Ref<engine::Object> cancelFriendlyMatchRequestBTN, acceptFriendlyMatchRequestBTN;
  engine::Ref<engine::Renderer> carImge;
  engine::Ref<garage::CarLogoNameViewer> carLogo;
  bool isMine = false;
  float h = 0.0f;
  Zandrel::Club::ChatPtr item;

  void SetMine();
  void SetOther();
  virtual void SetMessage(const Zandrel::Club::ChatPtr& message);
  void SetTextMessage(const Zandrel::Club::ChatPtr& message);
  void SetFriendlyMatchMessage(const Zandrel::Club::ChatPtr& message);
  float GetHeight() const;

  void AccpetFriendlyMatch();
  void CancelFriendlyMatch();
  void ShowProfile();

  const engine::MethodTable& methods() const override;

 protected:
  void SetSide(bool mine);
  // The text form with the text re-wrapped and the bubble sized to it; the bubble's size.
  engine::Vector2 LayoutText(const std::string& text);
};

// The request bubble inside a friendly-race row: fills only the request form.
class MatchRequestChatItemView : public ClubChatItemView {
 public:
  void SetMessage(const Zandrel::Club::ChatPtr& message) override;
};

class MatchResultChatMessage : public engine::Component {
 public:
  using ChatType = Zandrel::Club::ChatMessage::Type;
  using PlayerData = Zandrel::Club::GameResultMessage::PlayerData;
  static constexpr float kHeight = 5.3f;
  static constexpr const char* kPlaying = "درحال بازی";
  static constexpr const char* kLeft = "ترک بازی";
  static constexpr const char* kWinner = "برنده";
  static constexpr const char* kLoser = "بازنده";

  engine::Ref<engine::Renderer> carImges[2];
  engine::Ref<ui::ShadowText> recordTxts[2];
  engine::Ref<ui::CustomTextMesh> nameTxts[2];
  engine::Ref<ui::CustomTextMesh> timeTxt;
  engine::Ref<ProfileImageViewer> profileImages[2];
  engine::Ref<engine::Object> WinMedals[2];
  engine::Ref<garage::CarLogoNameViewer> carLogoes[2];
  std::optional<Zandrel::Club::GameResultMessage> item;
  Zandrel::Club::ChatPtr chatItem;
  engine::Ref<MatchRequestChatItemView> _matchRequestChatItemView;
  engine::Ref<engine::Object> requestMatch, resultMatch;
  std::vector<std::string> userIds;
  // What each slot shows, as filled last (the outcome text before shaping).
  std::string outcome[2];
  std::string slotAccount[2];

  void SetMessage(ChatType type, const Zandrel::Club::ChatPtr& message);
  void ChangeMatchView(ChatType type);
  void RequestMatchInit(const Zandrel::Club::ChatPtr& message);
  void FillUserViewIndex(const PlayerData& player, int slot);
  float GetHeight() const { return kHeight; }
  std::string ID() const;
  void ShowProfile(std::string slot);

  // The players of a finished request, members 0 and 1 in order, the first with a finish time
  // above 0 in time order marked the winner (order 1).
  static std::vector<PlayerData> BuildPlayers(const Zandrel::Club::ChatPtr& message);

  const engine::MethodTable& methods() const override;
};

// A plain row of a nickname and a text.
class ChatMessageView : public engine::Component {
 public:
  engine::Ref<ui::CustomTextMesh> nickNameText, textText;

  void SetItem(const std::string& nickname, const std::string& text);
};

}  // namespace social_ui
