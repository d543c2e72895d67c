// The slider, the bar and the text field; an empty range leaves the widget still.
#include <cmath>

#include "ui/custom_text_mesh.h"
#include "ui/edit_text.h"
#include "ui/farsi_old.h"
#include "ui/seek_bar.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

namespace {

class ValueTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    MakeUICamera();
  }
  // The object is inactive while it is filled in, so the slider first becomes active with its
  // parts, range and receiver in place. The box is 5 wide and centred 2.5 right of the object,
  // which puts the track between world x -2.5 and 2.5. Both handlers are named OnValue, so drags
  // and the release land in one list and are told apart by order.
  SeekBar* MakeSlider(float min, float max, HandlerLog* rx) {
    Object* o = Object::Create("Slider");
    o->SetActive(false);
    o->transform().set_position({-2.5f, 0, 0});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = {5, 1, 0};
    box->center = {2.5f, 0, 0};
    auto* s = o->AddComponent<SeekBar>();
    s->seek = Child(o, "knob");
    s->bar = Child(o, "bar");
    s->min = min;
    s->max = max;
    s->obj = &rx->gameObject();
    s->onSeek = "OnValue";
    s->onChange = "OnValue";
    o->SetActive(true);
    return s;
  }
  // The display child gets both text components before the field is added, and nothing is assigned
  // to the field: it finds its text mesh by itself.
  EditText* MakeField() {
    Object* o = Object::Create("Field");
    o->SetActive(false);
    Object* display = Child(o, "display");
    display->AddComponent<TextMesh>();
    display->AddComponent<CustomTextMesh>();
    auto* f = o->AddComponent<EditText>();
    o->SetActive(true);
    return f;
  }
};

}  // namespace

TEST_F(ValueTest, TheSliderClampsAndReportsWhileDraggedAndOnRelease) {
  HandlerLog* rx = MakeReceiver();
  SeekBar* s = MakeSlider(10, 20, rx);
  Frames();
  s->SetValue(99);
  EXPECT_FLOAT_EQ(s->value, 20);
  // The knob's local x runs from 0 to the box width, so the maximum is at 5.
  EXPECT_FLOAT_EQ(s->seek->transform().localPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(s->bar->transform().localScale().x, 1.0f);
  EXPECT_TRUE(rx->calls.empty());  // SetValue tells nobody
  // The press alone reports nothing; the two calls counted below come from the drag and the
  // release.
  Press({-1.5f, 0, 0});
  DragTo({0.0f, 0, 0});  // half way
  // World x 0 is 2.5 along a track of 5, a fraction of 0.5, and 10 + 0.5 * 10 = 15.
  EXPECT_NEAR(s->value, 15.0f, 1e-4);
  EXPECT_NEAR(s->seek->transform().localPosition().x, 2.5f, 1e-4);
  Release();
  // One onSeek per drag step, then onChange on release, each with the value.
  ASSERT_EQ(rx->calls.size(), 2u);
  EXPECT_EQ(std::stof(rx->calls.back().arg), 15.0f);
}

// With min equal to max, the fraction (value - min) / (max - min) would be 0 / 0, and a NaN would
// spread to the knob and the bar.
TEST_F(ValueTest, AnEmptyRangeLeavesTheWidgetsStill) {
  HandlerLog* rx = MakeReceiver();
  SeekBar* s = MakeSlider(3, 3, rx);
  // Placed off the origin so that a knob wrongly sent back to 0 would show.
  s->seek->transform().set_localPosition({1, 0, 0});
  Frames();
  s->SetValue(7);
  EXPECT_FLOAT_EQ(s->value, 3);
  Press({0, 0, 0});
  DragTo({1, 0, 0});
  Release();
  const Vector3 knob = s->seek->transform().localPosition();
  EXPECT_FLOAT_EQ(knob.x, 1.0f);
  EXPECT_FALSE(std::isnan(s->bar->transform().localScale().x));
  EXPECT_FLOAT_EQ(s->bar->transform().localScale().x, 1.0f);

  Object* o = Object::Create("Bar");
  auto* bar = o->AddComponent<ProgressBar>();
  bar->progressView = Child(o, "fill");
  bar->progresEndView = Child(o, "end");
  bar->min = bar->max = 5;
  bar->Set(5);
  EXPECT_FLOAT_EQ(bar->progressView->transform().localScale().x, 1.0f);
  // The value equals the minimum here too, yet the cap stays: an empty range is not treated as
  // zero progress.
  EXPECT_TRUE(bar->progresEndView->activeSelf());
}

TEST_F(ValueTest, TheBarHidesItsCapsAtZeroUnlessAskedNotTo) {
  Object* o = Object::Create("Bar");
  auto* bar = o->AddComponent<ProgressBar>();
  bar->progressView = Child(o, "fill");
  bar->progresEndView = Child(o, "end");
  bar->progressStartView = Child(o, "start");
  bar->width = 4;
  bar->SetMin(100);
  bar->SetMax(200);
  bar->Set(150);
  EXPECT_FLOAT_EQ(bar->progressView->transform().localScale().x, 0.5f);
  // The end cap sits at the tip of the fill: 150 is half of 100..200, and half the width of 4 is
  // 2.
  EXPECT_FLOAT_EQ(bar->progresEndView->transform().localPosition().x, 2.0f);
  // 50 is below the minimum, so it is raised to 100, and that zero fraction hides both caps.
  bar->Set(50);
  EXPECT_FLOAT_EQ(bar->progress, 100);
  EXPECT_FALSE(bar->progresEndView->activeSelf());
  EXPECT_FALSE(bar->progressStartView->activeSelf());
  bar->SetWithoutHideZero(100);
  EXPECT_TRUE(bar->progresEndView->activeSelf());
  EXPECT_TRUE(bar->progressStartView->activeSelf());
}

TEST_F(ValueTest, TheFieldTakesTypedKeysOnAComputer) {
  EditText* f = MakeField();
  f->defaultText = "hint";
  std::vector<std::string> edits, ends;
  f->onTextEdit.Subscribe([&](std::string t) { edits.push_back(t); });
  f->onTextEditEnd.Subscribe([&](std::string t) { ends.push_back(t); });
  Frames();
  f->SetText("");
  EXPECT_EQ(f->GetTextMesh()->GetText(), "hint");
  EXPECT_FLOAT_EQ(f->GetTextMesh()->GetColor().a, 0.5f);
  f->Focus();
  EXPECT_TRUE(f->isFocused());
  // Held key and typed text are separate inputs, and the field needs both: the held key makes it
  // raise an edit in each frame, the text changes its content.
  Input::SetKey("a", true);
  Input::TypeText("a");
  Frames();
  EXPECT_EQ(f->inputText, "a");
  EXPECT_FLOAT_EQ(f->GetTextMesh()->GetColor().a, 1.0f);
  Frames();  // held without typing: raised again, unchanged
  EXPECT_EQ(edits, (std::vector<std::string>{"a", "a"}));
  Input::TypeText("\xD8\xA8");  // a Persian letter is shown shaped
  Frames();
  EXPECT_EQ(f->inputText, "a\xD8\xA8");
  EXPECT_EQ(f->GetTextMesh()->GetTextMesh()->text, Farsi_old::ToFarsi_old(std::string("a\xD8\xA8")));
  // The backspace takes away the whole letter, which is two bytes in UTF-8, and not just its last
  // byte.
  Input::TypeText("\b");
  Frames();
  EXPECT_EQ(f->inputText, "a");
  Input::SetKey("a", false);
  Frames();
  // Taken after the frame that sees the key go up, so that only a wrongly raised edit can change
  // the count.
  const size_t count = edits.size();
  Frames();
  EXPECT_EQ(edits.size(), count);  // no key held: nothing
  Input::SetKey("return", true);
  Frames();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"a"});
  EditText::ClearFocus();  // no field focused: nothing raised
  EXPECT_EQ(ends.size(), 1u);
}

TEST_F(ValueTest, OnlyNumbersLengthLimitAndWrapping) {
  EditText* f = MakeField();
  f->onlyNumber = true;
  int edits = 0;
  f->onTextEdit.Subscribe([&](std::string) { ++edits; });
  Frames();
  f->Focus();
  Input::SetKey("x", true);
  Input::TypeText("x");
  Frames();
  EXPECT_EQ(f->inputText, "");
  EXPECT_EQ(edits, 1);  // still raised while the key is held
  // The x key is still down, which is enough for the digits to be read.
  Input::TypeText("42");
  Frames();
  EXPECT_EQ(f->inputText, "42");
  Input::SetKey("x", false);
  Frames();

  EditText* g = MakeField();
  g->maxLen = 10;
  // The literal is split because a hex escape takes in all hex digits that follow, so A to F would
  // become part of \xA8. The limit counts characters, not bytes: 3 letters of two bytes and 9 of
  // one make 12, and the cut to 10 keeps 3 + 7.
  g->SetText(
      "\xD8\xA8\xD8\xA8\xD8\xA8"
      "ABCDEFGHI");  // 12 characters
  EXPECT_EQ(g->inputText,
            "\xD8\xA8\xD8\xA8\xD8\xA8"
            "ABCDEFG");
  // A limit of 0 means none: the 13 characters below pass uncut, and a maxLineLength of 0 likewise
  // turns wrapping off for the long text.
  g->maxLen = 0;
  g->maxLineLength = 6;
  g->SetText("one two three");
  // Breaks fall between words, after the space, and the text also ends with one.
  EXPECT_EQ(g->GetTextMesh()->GetText(), "one \ntwo three \n");
  const std::string longText(100000, 'w');
  g->maxLineLength = 0;
  g->SetText(longText);
  EXPECT_EQ(g->GetTextMesh()->GetTextMesh()->text.size(), longText.size());
}

TEST_F(ValueTest, OnAPhoneTheKeyboardFeedsTheFieldAndItsDoneEndsTheFocus) {
  // The platform is shared by the whole process, so the last line of the test puts it back for the
  // tests that type on keys.
  Application::platform = "Android";
  EditText* f = MakeField();
  f->maxLen = 10;
  std::vector<std::string> ends;
  f->onTextEditEnd.Subscribe([&](std::string t) { ends.push_back(t); });
  Frames();
  f->SetText("abc");
  f->Focus();
  auto kb = TouchScreenKeyboard::current();
  ASSERT_NE(kb, nullptr);
  EXPECT_EQ(kb->text, "abc");
  EXPECT_FALSE(kb->autocorrection);
  // Typing on the phone is imitated by replacing the keyboard's whole text; the field picks it up
  // in the next frame and cuts 12 letters to 10.
  kb->text = "abcdefghijkl";
  Frames();
  EXPECT_EQ(f->inputText, "abcdefghij");
  EXPECT_EQ(kb->text, "abcdefghij");  // the open keyboard shows the cut text too
  kb->Submit();
  Frames();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ends, std::vector<std::string>{"abcdefghij"});
  Application::platform = "Headless";
}
