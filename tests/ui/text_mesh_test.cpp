// The menus' 3D text: shaped Persian with a shadow kept in step, and the shadow-copy texts
// that write unchanged and follow an animated colour in alpha.
#include "ui/custom_text_mesh.h"
#include "ui/farsi_old.h"
#include "ui/shadow_text.h"
#include "ui_test_support.h"

using namespace ui;
using namespace engine;
using namespace ui_test;

using TextTest = testing_support::EngineTest;

namespace {
CustomTextMesh* MakeText(bool withShadow = true) {
  Object* o = Object::Create("text");
  o->AddComponent<TextMesh>();
  if (withShadow) Child(o, "shadow")->AddComponent<TextMesh>()->color = Color(0, 0, 0, 0.5f);
  return o->AddComponent<CustomTextMesh>();
}
}  // namespace

TEST_F(TextTest, CustomTextShapesAndKeepsItsShadowInStep) {
  CustomTextMesh* t = MakeText();
  t->GetTextMesh()->text = "from the scene";
  EXPECT_EQ(t->GetTextMesh()->text, "from the scene");  // untouched until a text is set
  const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
  t->SetText(word + " 12");
  EXPECT_EQ(t->GetText(), word + " 12");
  EXPECT_EQ(t->fixedText, Farsi_old::ToFarsi_old(word + " 12"));
  EXPECT_EQ(t->GetTextMesh()->text, t->fixedText);
  EXPECT_EQ(t->GetShadowTextMesh()->text, t->fixedText);
  // Four letters and " 12": seven glyphs wide.
  EXPECT_NEAR(t->GetTextMesh()->bounds().size().x, 7 * TextMesh::kGlyphAdvance, 1e-5);

  t->SetColor(Color(1, 0, 0, 1));
  EXPECT_EQ(t->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(t->GetShadowTextMesh()->color, Color(0, 0, 0, 0.5f));
  t->order = 7;
  t->UpdateOrder();
  EXPECT_EQ(t->GetRenderer()->sortingOrder, 7);
  EXPECT_EQ(t->GetShadowTextMesh()->sortingOrder, 6);

  t->text = "ab";
  t->UpdateText();
  EXPECT_EQ(t->GetShadowTextMesh()->text, "ab");
}

TEST_F(TextTest, EmptyLongAndOddTextsAreShownNeverACrash) {
  CustomTextMesh* t = MakeText(false);
  t->SetText("");
  EXPECT_EQ(t->GetTextMesh()->text, "");
  EXPECT_EQ(t->GetTextMesh()->LineCount(), 0);
  std::string big;
  for (int i = 0; i < 50000; ++i) big += (i % 3 ? "\xD8\xA8" : "x");
  t->SetText(big);
  EXPECT_EQ(Utf::ToCodePoints(t->GetTextMesh()->text).size(), 50000u);
  t->SetText(std::string("a\0b\x01\x7F\xED\xA0\x80\xFF", 9));  // NUL, controls, a lone surrogate, a bad byte
  const std::u32string shown = Utf::ToCodePoints(t->GetTextMesh()->text);
  EXPECT_EQ(shown, (std::u32string{U'a', U'\0', U'b', U'\x01', U'\x7F', 0xFFFD, 0xFFFD}));
  t->SetText("\r\n\r\n");
  EXPECT_EQ(t->GetTextMesh()->text, "\n");
}

TEST_F(TextTest, ShadowTextsWriteUnchangedAndSkipRepeats) {
  Object* o = Object::Create("st");
  auto* me = o->AddComponent<TextMesh>();
  auto* shadow = Child(o, "s")->AddComponent<TextMesh>();
  auto* st = o->AddComponent<ShadowText>();
  st->shadow = shadow;
  me->text = "scene";
  st->SetText("");  // the first call always writes, even an empty text
  EXPECT_EQ(me->text, "");
  st->SetText("\xD8\xA8\xD8\xA8");
  EXPECT_EQ(shadow->text, "\xD8\xA8\xD8\xA8");  // unchanged: callers shape it
  me->text = "changed behind its back";
  st->set_text("\xD8\xA8\xD8\xA8");  // the same text: nothing written
  EXPECT_EQ(me->text, "changed behind its back");
  EXPECT_EQ(st->text(), "\xD8\xA8\xD8\xA8");

  Object* m = Object::Create("multi");
  auto* mm = m->AddComponent<TextMesh>();
  auto* s1 = Child(m, "s1")->AddComponent<TextMesh>();
  auto* s2 = Child(m, "s2")->AddComponent<TextMesh>();
  s1->color = Color(0, 0, 1, 0.8f);
  s2->color = Color(0, 1, 0, 0.2f);
  auto* multi = m->AddComponent<ShadowTextMulti>();
  multi->shadows = {s1, s2};
  multi->SetText("x");
  EXPECT_EQ(s2->text, "x");
  multi->color = Color(1, 1, 1, 0.5f);
  Frames();
  EXPECT_EQ(mm->color, Color(1, 1, 1, 0.5f));
  EXPECT_FLOAT_EQ(s1->color.a, 0.4f);  // the first shadow's alpha times the colour's
  EXPECT_FLOAT_EQ(s2->color.a, 0.4f);
  EXPECT_FLOAT_EQ(s2->color.g, 1.0f);

  Object* a = Object::Create("anim");
  auto* at = a->AddComponent<TextMesh>();
  Child(a, "Shadow")->AddComponent<TextMesh>()->color = Color(0, 0, 0, 0.6f);
  auto* tca = a->AddComponent<TextColorAnim>();
  tca->color = Color(1, 0, 0, 0.5f);
  Frames();
  EXPECT_EQ(at->color, Color(1, 0, 0, 0.5f));
  EXPECT_FLOAT_EQ(tca->shadowMesh()->color.a, 0.3f);
  auto* alone = Object::Create("alone")->AddComponent<TextColorAnim>();  // no text, no shadow
  Frames();
  EXPECT_EQ(alone->shadowMesh(), nullptr);
}
