#pragma once
// In-race chat and avatar badges. A chat message is "e" or "t" followed by the index of an
// emoji or a canned text; it travels as a session message and comes back to both players, who
// show it for 2.5 s in a balloon beside the sender: balloon 0 for the player's own messages,
// balloon 1 for the opponent's. A message that is not such an index of an item the menu holds
// is dropped and counted. Each opponent car carries a badge with its nickname and avatar,
// scaled down with distance and hidden beyond 100 m.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/object_template.h"
#include "ui/page.h"

namespace engine {
class Animation;
class Camera;
class SpriteRenderer;
}  // namespace engine

namespace ui {
class CustomTextMesh;
}  // namespace ui

namespace Zandrel {
class ZandrelPlayer;
}  // namespace Zandrel

namespace race {

class InGameChatBaloon : public engine::Component {
 public:
  static constexpr float kShowSeconds = 2.5f;

  engine::Ref<engine::Object> profileImage;  // the avatar picture's viewer
  engine::Ref<ui::CustomTextMesh> txt;
  engine::Ref<engine::SpriteRenderer> emoji;
  engine::Ref<engine::SpriteRenderer> dialouge;
  engine::Ref<engine::Animation> anim;
  float time = 0.0f;
  std::string avatar;  // the sender's avatar id as last shown

  void ShowInGameChat(const Zandrel::ZandrelPlayer& player, const std::string& message);
  void Update() override;
  bool shown() const { return gameObject().activeSelf(); }
};

class InGameChatMenu : public ui::Page {
 public:
  static constexpr size_t kMaxMessage = 8;  // "e" or "t" and a few digits

  struct Message {
    bool emoji = false;
    int index = 0;
  };

  static InGameChatMenu* p();

  std::vector<engine::Ref<InGameChatBaloon>> chatBaloons;  // 0 own messages, 1 the opponent's
  engine::Ref<engine::Object> ShowChatBtn;
  std::vector<engine::Ref<engine::SpriteRenderer>> emojies;
  std::vector<engine::Ref<ui::CustomTextMesh>> texts;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Init() override;
  void OnHideMenu() override;
  const engine::MethodTable& methods() const override;

  void SendEmoji(std::string index);
  void SendText(std::string index);
  static void ShowMessageByMe(const std::shared_ptr<Zandrel::ZandrelPlayer>& player, const std::string& message);
  static void ShowMessageByOther(const std::shared_ptr<Zandrel::ZandrelPlayer>& player, const std::string& message);

  std::string GetTextMessage(int index) const;
  float GetTextMessageWidth(int index) const;
  engine::SpriteRenderer* GetEmoji(int index) const;
  // The message's item, or none (counted and logged) when the menu has no such item.
  std::optional<Message> Parse(const std::string& message);
  size_t droppedMessages() const { return dropped_; }

 private:
  void Show(size_t baloon, const std::shared_ptr<Zandrel::ZandrelPlayer>& player, const std::string& message);
  void Send(const char* kind, const std::string& index, size_t items);
  size_t dropped_ = 0;
};

class AvatarViewer : public engine::Component {
 public:
  static constexpr float kAbove = 1.3f;     // m over the target car
  static constexpr float kNear = 5.0f;      // m at full size
  static constexpr float kBehind = -10.0f;  // local depth from which the target counts as behind
  static constexpr float kDepth = 0.2f;

  engine::Ref<engine::Object> target;
  engine::Ref<engine::Object> player;
  engine::Ref<ui::CustomTextMesh> nickNameTxt;
  engine::Ref<engine::Object> profile;
  engine::Ref<engine::Camera> UICamera;
  float maxDis = 100.0f;
  float maxScale = 0.2f;
  std::string nickname, avatar;

  void Init(engine::Object* car, const std::string& nick, const std::string& avatarId);
  void Start() override;
  void LateUpdate() override;
  // The badge's scale for a target d metres from the player's car, in front of the camera.
  float ScaleAt(float d) const;
};

class AvatarViewerMnager : public engine::Component {
 public:
  static AvatarViewerMnager* p();

  engine::ObjectTemplate badge;  // without one, a bare badge object
  bool showAvatars = false;
  std::vector<engine::Ref<AvatarViewer>> badges;

  void Awake() override;
  void OnDestroy() override;
  static AvatarViewer* AddTarget(engine::Object* car, const std::string& nickname, const std::string& avatar = {});
  static void SetShow(bool on);
  static bool Showing();
};

}  // namespace race
