// Scroll lists: free lists with momentum and elastic ends, paged lists that snap, focus
// messages by name, and buttons inside a list that share its touches.
#include "ui/btn.h"
#include "ui/scroll_list.h"
#include "ui/step_list.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

class ListTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeUICamera();
  }
  template <class L>
  L* MakeList(Vector3 colliderSize = {20, 4, 0}) {
    Object* o = Object::Create("List");
    o->SetActive(false);
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = colliderSize;
    box->center = {0, 0, 1};  // behind the items
    auto* list = o->AddComponent<L>();
    list->rootView = Child(o, "content");
    o->SetActive(true);
    return list;
  }
  std::vector<HandlerLog*> AddItems(List* list, int n) {
    std::vector<HandlerLog*> out;
    for (int i = 0; i < n; ++i) {
      auto* rx = MakeReceiver("item" + std::to_string(i));
      list->AddItem(&rx->gameObject());
      out.push_back(rx);
    }
    return out;
  }
  float RootX(ScrollListBase* l) { return l->rootView->transform().localPosition().x; }
  float RootY(ScrollListBase* l) { return l->rootView->transform().localPosition().y; }
};

}  // namespace

TEST_F(ListTest, ShortContentIgnoresDragsAndNeverMoves) {
  auto* list = MakeList<List>();
  list->width = 5.0f;
  AddItems(list, 3);  // 3 units of content in a 5 unit view
  Frames();
  Press({0, 0, 0});
  DragTo({-2, 0, 0});
  DragTo({-4, 0, 0});
  Release();
  Seconds(1.0);
  EXPECT_FLOAT_EQ(RootX(list), 0.0f);

  auto* vertical = MakeList<ListVertical>();
  vertical->width = 5.0f;
  vertical->AddItem(Object::Create("row"), 2.0f);
  vertical->SetScroll(3.0f);
  Frames(30);
  EXPECT_FLOAT_EQ(RootY(vertical), 0.0f);
}

TEST_F(ListTest, ADragScrollsCoastsAndSpringsBackInsideTheEnds) {
  auto* list = MakeList<List>();
  list->width = 3.0f;
  AddItems(list, 10);
  Frames();
  Press({0, 0, 0});
  for (int i = 1; i <= 5; ++i) DragTo({-0.5f * i, 0, 0});
  EXPECT_NEAR(list->scroll, -2.5f, 0.51f);
  PointAt({-3.0f, 0, 0});  // still moving when the finger lifts
  Release();
  const float atRelease = list->scroll;
  Frames(5);
  EXPECT_LT(list->scroll, atRelease);  // momentum
  Seconds(3.0);
  EXPECT_GE(list->scroll, list->width - list->contentWidth - 0.01f);
  EXPECT_LE(list->scroll, 0.0f);
  EXPECT_FLOAT_EQ(RootX(list), list->scroll);

  // Dragged past the start, the list moves at a third of the pointer and springs back.
  list->ShowIndex(0, false);
  Frames();
  Press({0, 0, 0});
  DragTo({0.9f, 0, 0});
  DragTo({1.8f, 0, 0});
  EXPECT_LT(list->scroll, 1.5f);
  Release();
  Seconds(3.0);
  EXPECT_NEAR(list->scroll, 0.0f, 0.01f);
}

TEST_F(ListTest, ShowIndexClampsAndFocusesByName) {
  auto* list = MakeList<List>();
  list->width = 3.0f;
  auto items = AddItems(list, 5);
  list->ShowIndex(9, true);  // beyond the last: the last, within [width - content, 0]
  EXPECT_FLOAT_EQ(list->targetScroll, -2.0f);
  EXPECT_EQ(items[4]->Names(), std::vector<std::string>{"SetFocused"});
  EXPECT_EQ(items[0]->Names(), std::vector<std::string>{"SetUnFocused"});
  Seconds(2.0);
  EXPECT_FLOAT_EQ(list->scroll, -2.0f);
  EXPECT_FALSE(list->animate);

  // An item without the handlers is fine.
  list->AddItem(Object::Create("plain"));
  list->ShowIndex(1, false);
  EXPECT_FLOAT_EQ(list->scroll, -1.0f);
  EXPECT_EQ(log->Count("", LogLevel::Error), 0u);

  // Clear also takes children never added as items.
  Child(list->rootView.get(), "stray");
  list->Clear();
  Frames();
  EXPECT_EQ(list->rootView->transform().childCount(), 0);
  EXPECT_TRUE(list->items.empty());
  list->ShowIndex(3, true);  // an empty list stays still
  Frames(10);
  EXPECT_FLOAT_EQ(list->scroll, 0.0f);
  EXPECT_FALSE(list->animate);
}

TEST_F(ListTest, VerticalRowsInsertRemoveAndShowTheEnd) {
  auto* list = MakeList<ListVertical>();
  list->width = 3.0f;
  std::vector<Object*> rows;
  for (int i = 0; i < 6; ++i) {
    rows.push_back(Object::Create("row" + std::to_string(i)));
    list->AddItem(rows.back(), 1.0f + 0.5f * (i % 2));
  }
  EXPECT_FLOAT_EQ(list->contentWidth, 7.5f);
  EXPECT_FLOAT_EQ(rows[2]->transform().localPosition().y, -2.5f);
  list->SetScroll(2.0f);
  Object* top = Object::Create("top");
  list->InsertItem(top, 1.5f, 0);  // the rows in view stay where they are
  EXPECT_FLOAT_EQ(list->scroll, 3.5f);
  EXPECT_FLOAT_EQ(rows[2]->transform().localPosition().y - 0.0f, -4.0f);
  EXPECT_FLOAT_EQ(rows[2]->transform().localPosition().y + list->scroll, -2.5f + 2.0f);
  list->RemoveItemIndex(0);
  list->RemoveItemIndex(42);  // no such row: nothing
  EXPECT_EQ(list->items.size(), 6u);
  EXPECT_TRUE(top->destroyed());

  list->ShowIndex(-100, false);  // the last row
  EXPECT_FLOAT_EQ(list->scroll, 5.0f);
  list->SetScrollEnd(false);
  EXPECT_FLOAT_EQ(list->scroll, 4.5f);
  EXPECT_TRUE(list->isScrolledEnd());
  list->SetScroll(2.4f);
  EXPECT_TRUE(list->isScrolledEnd());  // within 2.2 of the end
  list->SetScroll(2.2f);
  EXPECT_FALSE(list->isScrolledEnd());
  list->ShowIndex(99, true);
  Seconds(2.0);
  EXPECT_NEAR(list->scroll, 4.5f, 0.02f);  // the animated target is clamped to the end
  EXPECT_NEAR(RootY(list), list->scroll, 1e-5f);
}

TEST_F(ListTest, PagedListsSnapOnRelease) {
  auto* list = MakeList<StepList>();
  list->itemDistance = 2.0f;
  std::vector<HandlerLog*> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(MakeReceiver("page" + std::to_string(i)));
    list->AddItem(&items.back()->gameObject());
  }
  Frames();
  EXPECT_FLOAT_EQ(list->width, 2.0f);
  // A flick to the left in the last pointer step goes one page forward though little moved.
  Press({0, 0, 0});
  DragTo({-0.05f, 0, 0});
  DragTo({-0.3f, 0, 0});
  Release();
  EXPECT_FLOAT_EQ(list->targetScroll, -2.0f);
  Seconds(2.0);
  EXPECT_EQ(list->GetShowingIndex(), 1);
  EXPECT_EQ(items[1]->Names().back(), "SetFocused");
  // A slow release snaps to the nearest page.
  Press({0, 0, 0});
  for (int i = 1; i <= 14; ++i) DragTo({-0.05f * i, 0, 0});
  DragTo({-0.7f, 0, 0});  // standing still in the last step
  EXPECT_LT(list->scroll, -2.5f);
  Release();
  Seconds(2.0);
  EXPECT_FLOAT_EQ(list->scroll, -2.0f);
  EXPECT_EQ(list->GetShowingIndex(), 1);
  // Clamped only at the top.
  list->ShowIndex(10, false);
  EXPECT_FLOAT_EQ(list->scroll, -6.0f);
  list->ShowIndex(-1, false);
  EXPECT_FLOAT_EQ(list->scroll, 2.0f);

  auto* vertical = MakeList<StepListVertical>();
  vertical->itemDistance = 1.5f;
  for (int i = 0; i < 3; ++i) vertical->AddItem(Object::Create("v" + std::to_string(i)));
  EXPECT_FLOAT_EQ(vertical->items[2]->transform().localPosition().y, -3.0f);
  vertical->ShowIndex(-4, false);
  EXPECT_FLOAT_EQ(vertical->scroll, 0.0f);
  vertical->ShowIndex(7, false);
  EXPECT_FLOAT_EQ(vertical->scroll, 3.0f);
  // The vertical list scrolls the other way: its showing index is the one ShowIndex took, also
  // through the base and when dragged beyond either end.
  const StepList& base = *vertical;
  EXPECT_EQ(base.GetShowingIndex(), 2);
  vertical->ShowIndex(1, false);
  EXPECT_EQ(base.GetShowingIndex(), 1);
  for (const float beyond : {-4.0f, 40.0f}) {
    vertical->SetScroll(beyond);
    EXPECT_EQ(base.GetShowingIndex(), beyond < 0 ? 0 : 2) << beyond;
  }
  vertical->Clear();
  vertical->ShowIndex(1, true);
  EXPECT_FALSE(vertical->animate);
  EXPECT_EQ(vertical->GetShowingIndex(), 0);
}

TEST_F(ListTest, ADragOnAButtonInTheListScrollsItAndCancelsTheClick) {
  auto* list = MakeList<List>();
  list->width = 3.0f;
  HandlerLog* rx = MakeReceiver();
  for (int i = 0; i < 6; ++i) {
    Object* cell = Object::Create("cell" + std::to_string(i));
    cell->SetActive(false);
    cell->AddComponent<BoxCollider2D>()->size = {1, 1, 0};
    auto* b = cell->AddComponent<BTN>();
    b->obj = &rx->gameObject();
    b->func = "OnText";
    b->param = std::to_string(i);
    b->isInList = true;
    cell->SetActive(true);
    list->AddItem(cell);
  }
  Frames();
  Press({0.1f, 0, 0});
  DragTo({-0.1f, 0, 0});
  DragTo({-0.4f, 0, 0});  // 0.5 sideways, still on the first cell
  Release();
  Seconds(1.0);
  EXPECT_TRUE(rx->calls.empty());
  EXPECT_EQ(log->Count("", LogLevel::Error), 0u);
  EXPECT_LT(list->scroll, -0.3f);
  // A tap on a resting list clicks the button under the finger.
  Seconds(2.0);
  list->ShowIndex(0, false);
  Frames();
  Tap({0.1f, 0, 0});
  Seconds(0.2);
  ASSERT_EQ(rx->calls.size(), 1u);
  EXPECT_EQ(rx->calls[0].arg, "0");
}
