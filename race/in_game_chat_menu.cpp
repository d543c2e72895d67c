/*
 * Sends canned chat items, shows the ones received in balloons, and places a name badge over each
 * registered car. A choice in the menu is checked against the item lists, sent through the session
 * as a short text, and checked again by Parse before a balloon shows it. The menu and the badge
 * manager register themselves in a shared state on waking; the static calls go through it and have
 * no effect while it is empty. Badges work out their own place and size from the two cars and the
 * two cameras.
 */
#include "race/in_game_chat_menu.h"

#include <algorithm>
#include <charconv>

#include "engine/animation.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "engine/time.h"
#include "network/game_network.h"
#include "network/game_session.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"
#include "ui/custom_text_mesh.h"
#include "vehicle/car.h"

namespace race {

namespace {

struct ChatState {
  engine::Ref<InGameChatMenu> menu;
  engine::Ref<AvatarViewerMnager> badges;
};

ChatState& State() { return engine::State<ChatState>(); }

void SetActive(engine::Object* o, bool on) {
  if (o) o->SetActive(on);
}

// A whole decimal index without sign, or none.
std::optional<int> Index(std::string_view digits) {
  // Four digits at most keep the value under 10000, so the parse cannot overflow.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing end with the end of the input rejects trailing text: 12x stops after 12 and gives
  // none.
  if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

// --- the balloon ---

void InGameChatBaloon::ShowInGameChat(const Zandrel::ZandrelPlayer& player, const std::string& message) {
  // Setting the time back gives a balloon that is already up its full display time for the new
  // message.
  time = 0.0f;
  if (engine::Animation* a = anim.get()) {
    a->Rewind();
    a->Play();
  }
  gameObject().SetActive(true);
  avatar = player.avatar();
  if (engine::Object* viewer = profileImage.get()) RaceHooks::SetAvatar(*viewer, avatar);
  InGameChatMenu* menu = InGameChatMenu::p();
  const auto item = menu ? menu->Parse(message) : std::nullopt;
  if (!item) return;
  engine::SpriteRenderer* e = emoji.get();
  ui::CustomTextMesh* t = txt.get();
  engine::SpriteRenderer* box = dialouge.get();
  if (item->emoji) {
    if (e) {
      if (const engine::SpriteRenderer* image = menu->GetEmoji(item->index)) e->sprite = image->sprite;
      e->gameObject().SetActive(true);
    }
    if (t) t->gameObject().SetActive(false);
    if (box) box->size = {1.6f, 1.5f};
  } else {
    if (e) e->gameObject().SetActive(false);
    if (t) {
      t->SetText(menu->GetTextMessage(item->index));
      t->gameObject().SetActive(true);
    }
    // The box grows with the text: a width of 2.0 gives 2.0 * 1.85 + 0.6 = 4.3, and an unknown
    // width of 0 still leaves 0.6.
    if (box) box->size = {menu->GetTextMessageWidth(item->index) * 1.85f + 0.6f, 1.4f};
  }
}

void InGameChatBaloon::Update() {
  time += engine::Time::deltaTime();
  if (time > kShowSeconds) gameObject().SetActive(false);
}

// --- the menu ---

InGameChatMenu* InGameChatMenu::p() { return State().menu.get(); }

void InGameChatMenu::Awake() { State().menu = this; }

void InGameChatMenu::OnDestroy() {
  if (State().menu == this) State().menu = nullptr;
}

const engine::MethodTable& InGameChatMenu::methods() const {
  static const engine::MethodTable table = engine::MethodTable(&Page::methods())
                                               .Add("SendEmoji", &InGameChatMenu::SendEmoji)
                                               .Add("SendText", &InGameChatMenu::SendText);
  return table;
}

void InGameChatMenu::Start() {
  Page::Start();
  SetActive(ShowChatBtn.get(), UniversalGameMnager::IsOnline());
}

void InGameChatMenu::Init() { SetActive(ShowChatBtn.get(), false); }

void InGameChatMenu::OnHideMenu() {
  if (UniversalGameMnager::IsOnline()) SetActive(ShowChatBtn.get(), true);
}

// A bad index is logged and leaves the menu open. A good one is written anew from its value, so
// 007 goes out as 7, and the menu hides even when there is no session to send through.
void InGameChatMenu::Send(const char* kind, const std::string& index, size_t items) {
  const auto i = Index(index);
  if (!i || static_cast<size_t>(*i) >= items) {
    engine::Log::Warning(std::string("InGameChatMenu: no item ") + kind + index.substr(0, kMaxMessage) + " to send");
    return;
  }
  if (const auto session = Zandrel::GameNetwork::GetSession()) session->SendMessage(kind + std::to_string(*i));
  Hide();
}

void InGameChatMenu::SendEmoji(std::string index) { Send("e", index, emojies.size()); }
void InGameChatMenu::SendText(std::string index) { Send("t", index, texts.size()); }

std::optional<InGameChatMenu::Message> InGameChatMenu::Parse(const std::string& message) {
  std::optional<Message> out;
  // With five emojies, e3 gives the emoji at index 3, while e5, x3 and a lone e give none. Each
  // rejection is counted and logged.
  if (message.size() >= 2 && message.size() <= kMaxMessage && (message[0] == 'e' || message[0] == 't')) {
    const bool isEmoji = message[0] == 'e';
    const auto i = Index(std::string_view(message).substr(1));
    const size_t items = isEmoji ? emojies.size() : texts.size();
    if (i && static_cast<size_t>(*i) < items) out = Message{isEmoji, *i};
  }
  if (!out) {
    ++dropped_;
    std::string shown = message.substr(0, kMaxMessage);
    // Bytes outside printable ASCII become question marks; the test catches high bytes whether
    // char is signed or not.
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c < 0x20 || c > 0x7e; }, '?');
    engine::Log::Warning("InGameChatMenu: the message \"" + shown + "\" names no item; dropped (" +
                         std::to_string(dropped_) + " so far)");
  }
  return out;
}

void InGameChatMenu::Show(size_t baloon, const std::shared_ptr<Zandrel::ZandrelPlayer>& player,
                          const std::string& message) {
  // The message is parsed before the balloon is touched, so a rejected one does not wake it or
  // restart its time. A null player or an index past the balloons ends the test earlier, and the
  // message is then not counted.
  if (!player || baloon >= chatBaloons.size() || !Parse(message)) return;
  if (InGameChatBaloon* b = chatBaloons[baloon].get()) b->ShowInGameChat(*player, message);
}

void InGameChatMenu::ShowMessageByMe(const std::shared_ptr<Zandrel::ZandrelPlayer>& player,
                                     const std::string& message) {
  if (InGameChatMenu* menu = p()) menu->Show(0, player, message);
}

void InGameChatMenu::ShowMessageByOther(const std::shared_ptr<Zandrel::ZandrelPlayer>& player,
                                        const std::string& message) {
  if (InGameChatMenu* menu = p()) menu->Show(1, player, message);
}

std::string InGameChatMenu::GetTextMessage(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= texts.size()) return {};
  const ui::CustomTextMesh* t = texts[static_cast<size_t>(index)].get();
  return t ? t->text : std::string();
}

float InGameChatMenu::GetTextMessageWidth(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= texts.size()) return 0.0f;
  ui::CustomTextMesh* t = texts[static_cast<size_t>(index)].get();
  engine::TextMesh* mesh = t ? t->GetTextMesh() : nullptr;
  return mesh ? mesh->LocalSize().x * t->transform().lossyScale().x : 0.0f;
}

engine::SpriteRenderer* InGameChatMenu::GetEmoji(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= emojies.size()) return nullptr;
  return emojies[static_cast<size_t>(index)].get();
}

// --- badges ---

void AvatarViewer::Init(engine::Object* car, const std::string& nick, const std::string& avatarId) {
  target = car;
  nickname = nick;
  avatar = avatarId;
  if (ui::CustomTextMesh* t = nickNameTxt.get()) t->SetText(nick);
  if (engine::Object* viewer = profile.get(); viewer && !avatarId.empty()) RaceHooks::SetAvatar(*viewer, avatarId);
}

void AvatarViewer::Start() {
  if (engine::Object* ui = engine::Object::FindWithTag("UICamera")) UICamera = ui->GetComponent<engine::Camera>();
}

float AvatarViewer::ScaleAt(float d) const {
  // Distance counts from kNear on: with the defaults, 55 m gives 50 / 100 and a scale halfway from
  // 1.0 to 0.2, which is 0.6; 105 m and more give 0. A maxDis of 0 also returns before the
  // division.
  const float near = std::max(0.0f, d - kNear);
  if (!(near < maxDis)) return 0.0f;
  return engine::Mathf::Lerp(1.0f, maxScale, near / maxDis);
}

void AvatarViewer::LateUpdate() {
  engine::Transform& t = transform();
  if (!player)
    if (vehicle::Car* mine = UniversalGameMnager::GetCurrentCar()) player = &mine->gameObject();
  if (!AvatarViewerMnager::Showing()) {
    // The badge is hidden by scale and not by SetActive, so LateUpdate goes on and can bring it
    // back.
    t.set_localScale(engine::Vector3(0.0f));
    return;
  }
  engine::Object* tgt = target.get();
  engine::Object* me = player.get();
  if (!tgt || !me) return;
  const engine::Vector3 above = tgt->transform().position() + engine::Vector3(0.0f, kAbove, 0.0f);
  const float d = engine::Vec3::Distance(tgt->transform().position(), me->transform().position());
  engine::Camera* main = engine::Camera::main();
  engine::Camera* ui = UICamera.get();
  engine::Vector3 local(0.0f, 0.0f, 0.0f);
  if (main && ui) {
    // The point goes through viewport coordinates from the main camera's view to the UI camera's,
    // so the badge sits over the car on the screen.
    const engine::Vector3 viewport = main->WorldToViewportPoint(above);
    local = ui->ViewportToWorldPoint(engine::Vector3(viewport.x, viewport.y, viewport.z));
    local.z = viewport.z;  // the depth before the camera decides in front or behind
  }
  // Depths above -10 count as in front and use the distance scale; from -10 down to just above
  // -100, with the default maxDis, the badge goes to the screen's bottom edge at full size, and
  // lower still it vanishes. A depth of -40 takes the second case.
  if (local.z > kBehind) {
    const float s = ScaleAt(d);
    t.set_localScale(engine::Vector3(s));
    t.set_localPosition(engine::Vector3(local.x, local.y, kDepth));
  } else if (local.z > -maxDis) {
    t.set_localScale(engine::Vector3(1.0f));
    const engine::Vector3 bottom = ui ? ui->ViewportToWorldPoint(engine::Vector3(0.0f, 0.0f, 0.0f)) : local;
    // A point behind the camera projects mirrored, so x changes sign to put the badge on the car's
    // side.
    t.set_localPosition(engine::Vector3(-local.x, bottom.y, kDepth));
  } else {
    t.set_localScale(engine::Vector3(0.0f));
  }
}

AvatarViewerMnager* AvatarViewerMnager::p() { return State().badges.get(); }

void AvatarViewerMnager::Awake() { State().badges = this; }

void AvatarViewerMnager::OnDestroy() {
  if (State().badges == this) State().badges = nullptr;
}

AvatarViewer* AvatarViewerMnager::AddTarget(engine::Object* car, const std::string& nickname,
                                            const std::string& avatar) {
  AvatarViewerMnager* self = p();
  if (!self || !car) return nullptr;
  engine::Object* o = self->badge ? self->badge.Instantiate() : engine::Object::Create("AvatarViewer");
  o->transform().SetParent(&self->transform(), false);
  AvatarViewer* viewer = o->GetComponent<AvatarViewer>();
  // A template without the component gets one here, and so does the bare object. Init must follow,
  // since it sets the target.
  if (!viewer) viewer = o->AddComponent<AvatarViewer>();
  viewer->Init(car, nickname, avatar);
  self->badges.emplace_back(viewer);
  return viewer;
}

// With no manager the setting is lost; a manager starts with its badges hidden by default.
void AvatarViewerMnager::SetShow(bool on) {
  if (AvatarViewerMnager* self = p()) self->showAvatars = on;
}

bool AvatarViewerMnager::Showing() {
  const AvatarViewerMnager* self = p();
  return self && self->showAvatars;
}

}  // namespace race
