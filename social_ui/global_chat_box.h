#pragma once
// The page of the public chat room: opening it joins the room, whose history and new lines
// arrive through AddMessage; closing it leaves the room. Sending opens at a remote level.
#include <string>

#include "engine/object_template.h"
#include "network/zandrel_types.h"
#include "social_ui/club_chat_rows.h"
#include "ui/page.h"

namespace ui {
class EditText;
class ListVertical;
}  // namespace ui

namespace social_ui {

class ProfileViewMenu;

// A bubble of the public room, laid out as the club chat's text bubble.
class GlobalChatItemView : public ClubChatItemView {
 public:
  Zandrel::ChatMessage message;

  void SetMessage(const Zandrel::ChatMessage& m);
  void SetTextMessage(const Zandrel::ChatMessage& m);
  void SetOtherSide();  // the bubble's SetOther, with the row's collider mirrored
  void ShowProfile();
  float GetHeight() const;
  void DoNothing() {}

  const engine::MethodTable& methods() const override;
};

class GlobalChatBox : public ui::Page {
 public:
  static constexpr int kDefaultUnlockLevel = 10;

  engine::Ref<engine::Object> locker;
  engine::Ref<ui::EditText> editText;
  int unlockLevel = kDefaultUnlockLevel;
  engine::Ref<ui::CustomTextMesh> lockTxt;
  engine::ObjectTemplate chatMessageViewTemplate;
  engine::Ref<ui::ListVertical> list;
  engine::Ref<ProfileViewMenu> profileMenu;
  float lastMessageTime = -1.0f;

  static GlobalChatBox* p();

  void Init() override;
  void OnHideMenu() override;
  void AddMessage(const Zandrel::ChatMessage& message);
  void OpenProfile(std::string id);
  void SendChatMessage();
  void SendFriendlyMatchRequest();

  void Awake() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace social_ui
