#pragma once
// The inbox: a list of the backend's messages with a title, a two-line preview and the gift's
// icons; a tapped message is marked read and opened on the detail page, where its gift is
// collected (once, as the server confirms), the message confirmed or its link opened.
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/pointer.h"
#include "network/inbox_message.h"
#include "ui/page.h"

namespace ui {
class CustomTextMesh;
class ListVertical;
}  // namespace ui

namespace social_ui {

class InboxDetailMenu;
using InboxPtr = std::shared_ptr<Zandrel::GameNetwork::InboxMessage>;

class InboxMenu : public ui::Page {
 public:
  engine::Ref<ui::ListVertical> list;
  engine::ObjectTemplate inboxItemTemplate;
  engine::Ref<InboxDetailMenu> inboxDetail;
  engine::Ref<engine::Object> noItem;

  void Init() override;
  void ViewInboxItem(const InboxPtr& message);
  void ShowNews() {}
  void ShowChat();
  const engine::MethodTable& methods() const override;
};

class PublicInboxItem : public engine::Component, public engine::PointerHandler {
 public:
  static constexpr float kDragDistance = 0.2f;

  engine::Ref<engine::Object> root, readView;
  engine::Ref<ui::CustomTextMesh> title, line1, gemCount, coinCount;
  engine::Ref<engine::Object> gemRoot, coinRoot, carRoot, plus0, plus1;
  InboxPtr item;
  engine::Ref<engine::Object> menuObj;
  std::string carData;
  bool dragged = false;
  engine::Vector3 oldDragPos{0.0f}, dragPos{0.0f};
  float dis = 0.0f;
  int icons = 0;  // gift icons shown

  // The preview: words wrapped at `width`, at most `lines` lines, each new line indented.
  static std::string FixString(int width, int lines, const std::string& text);

  void Init(const InboxPtr& message, engine::Object* menu, int index);
  void PlayShowAnim(int index);
  void Do();

  void OnMouseDown() override;
  void OnMouseDrag() override;
  void OnMouseUp() override;
};

class InboxDetailMenu : public ui::Page {
 public:
  static constexpr float kGiftWait = 1.7f;

  engine::Ref<ui::CustomTextMesh> title, desc, coinCount, gemCount;
  engine::Ref<engine::Object> gemRoot, coinRoot, carRoot, plus0, plus1, okBtn, collectBtn, openLinkBtn;
  InboxPtr inboxMessage;
  engine::ObjectTemplate unlockCarTemplate;  // the won-car pop-up
  bool hasGift = false;
  bool collecting = false;

  void ShowDetail(const InboxPtr& message, ui::Page* back);
  void Init() override;
  void Collect();
  void Read();
  void OpenLink();
  const engine::MethodTable& methods() const override;
};

}  // namespace social_ui
