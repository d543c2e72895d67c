// Story dialogues: typing letter by letter, a tap that finishes a sentence and the next that
// moves on, skipping, and the end action run exactly once.
#include <gtest/gtest.h>

#include "campaign/dialogue_menu.h"
#include "engine/engine.h"
#include "test_support.h"

namespace {

using campaign::DialogueClip;
using campaign::DialogueMenu;

// Runs story dialogues in steps of 1 ms with a simulated mouse button and measures when the text
// changes. The step is this fine because letter pauses of 13 and 43 ms are checked to within about
// two frames. Page builds a page, Clip the sentences, and DialogueMenu::Play finds the page by
// itself and calls the end action, which the tests count. The clip is handed over by pointer, so
// it has to outlive the frames that play it.
constexpr float kDt = 0.001f;

class Dialogue : public testing_support::EngineTest {
 protected:
  DialogueMenu* Page() {
    engine::Object* o = engine::Object::Create("DialogueMenu");
    auto* page = o->AddComponent<DialogueMenu>();
    // The root starts hidden, so finding it active after Play shows that the page opened it.
    page->rootView = engine::Object::Create("Root");
    page->rootView->SetActive(false);
    page->rootItem = engine::Object::Create("Item");
    page->text = engine::Object::Create("Text")->AddComponent<engine::TextMesh>();
    page->textTemp = engine::Object::Create("TextTemp")->AddComponent<engine::TextMesh>();
    page->continueBtn = engine::Object::Create("Continue");
    page->skipBtn = engine::Object::Create("Skip");
    page->balloon = engine::Object::Create("Balloon")->AddComponent<engine::SpriteRenderer>();
    return page;
  }
  static DialogueClip Clip(std::vector<std::vector<std::string>> items, bool hideOnEnd) {
    DialogueClip clip;
    clip.hideOnEnd = hideOnEnd;
    for (size_t i = 0; i < items.size(); ++i) {
      DialogueClip::DialogueItem item;
      // Speakers alternate: items 0 and 2 stand on the left, item 1 on the right.
      item.position = i % 2 ? DialogueClip::DialogueItem::Position::right : DialogueClip::DialogueItem::Position::left;
      for (const auto& s : items[i]) item.scentences.push_back({s, false});
      clip.items.push_back(item);
    }
    return clip;
  }
  // Rounded to the nearest frame, since dividing by 0.001 can land just below a whole number.
  static void Frames(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) engine::Loop::Frame(kDt);
  }
  // Press and release take one frame each. The release matters: without it the next Tap would be a
  // held button, not a new press.
  static void Tap() {
    engine::Input::SetMouseButton(0, true);
    engine::Loop::Frame(kDt);
    engine::Input::SetMouseButton(0, false);
    engine::Loop::Frame(kDt);
  }
  // Runs frames until the text changes; the time it took.
  static double UntilTextChanges(const engine::TextMesh& t, double limit = 2.0) {
    const std::string before = t.text;
    double waited = 0;
    // The limit ends the wait when the text never changes; the roughly 2 s returned then fails the
    // timing check.
    while (t.text == before && waited < limit) {
      engine::Loop::Frame(kDt);
      waited += kDt;
    }
    return waited;
  }
};

TEST_F(Dialogue, TypesLetterByLetterThenTapsFinishAndAdvance) {
  DialogueMenu* page = Page();
  int ended = 0;
  const DialogueClip clip = Clip({{"ab c", "سلام"}, {"end"}}, true);
  DialogueMenu::Play(&clip, [&] { ++ended; });
  EXPECT_TRUE(page->rootView->activeSelf());
  EXPECT_NEAR(UntilTextChanges(*page->text), 1.5, 0.0021);  // opening, balloon, then the first letter
  EXPECT_EQ(page->text->text, "a");
  EXPECT_EQ(page->animatorBalloon.clocks, 1);
  EXPECT_TRUE(page->animatorBalloon.show);
  EXPECT_NEAR(UntilTextChanges(*page->text), 0.013, 0.0021);
  EXPECT_EQ(page->text->text, "ab");
  EXPECT_NEAR(UntilTextChanges(*page->text), 0.013, 0.0021);
  EXPECT_EQ(page->text->text, "ab ");
  EXPECT_NEAR(UntilTextChanges(*page->text), 0.043, 0.0021);  // the pause after a space
  EXPECT_EQ(page->text->text, "ab c");
  Frames(0.02);
  EXPECT_TRUE(page->continueBtn->activeSelf());

  // The second sentence: a tap while it is typed shows it whole at once.
  Tap();
  EXPECT_FALSE(page->continueBtn->activeSelf());
  // The balloon plays again for the second sentence, even though the speaker is the same.
  EXPECT_EQ(page->animatorBalloon.clocks, 2);
  // Stops about 20 ms into the typing. At 13 ms a letter, some of the four letters are there but
  // not all, which is the state the next tap must cut short.
  Frames(0.3 + 0.5 + 0.5 + 0.02);
  ASSERT_NE(page->text->text, "سلام");
  ASSERT_NE(page->text->text, "");
  Tap();
  Frames(0.02);
  EXPECT_EQ(page->text->text, "سلام");
  EXPECT_TRUE(page->continueBtn->activeSelf());
  Frames(0.5);
  EXPECT_EQ(page->text->text, "سلام");  // it waits for the next tap
  Tap();
  // Long enough to leave the first item and begin typing "end".
  Frames(0.6 + 1.0 + 0.005);
  EXPECT_EQ(ended, 0);
  Tap();  // the last item's sentence, typing cut short
  Frames(0.02);
  EXPECT_EQ(page->text->text, "end");
  Tap();
  // The end is due 1.1 s after the tap: 50 ms before it the action has not run, and 10 ms after it
  // has.
  Frames(0.6 + 0.5 - 0.05);
  EXPECT_EQ(ended, 0);
  Frames(0.06);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(page->rootView->activeSelf());
  EXPECT_FALSE(page->visible);
  // Two more seconds would reveal a second call of the action.
  Frames(2.0);
  EXPECT_EQ(ended, 1);
}

TEST_F(Dialogue, ATapDuringTheOpeningShowsTheFirstSentenceWhole) {
  DialogueMenu* page = Page();
  const DialogueClip clip = Clip({{"hello there"}}, false);
  int ended = 0;
  DialogueMenu::Play(&clip, [&] { ++ended; });
  // Still in the opening, well before the first letter at 1.5 s, so the tap has to be remembered.
  Frames(0.2);
  Tap();
  // Typed normally, these eleven characters need more than 0.1 s. Seeing them whole within about
  // 20 ms of the first letter means the early tap took effect.
  Frames(1.3 + 0.02);
  EXPECT_EQ(page->text->text, "hello there");
  Tap();
  Frames(0.61);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(page->rootView->activeSelf());  // without hideOnEnd the page stays shown
}

TEST_F(Dialogue, SkipRunsThroughTheRestWithoutText) {
  DialogueMenu* page = Page();
  const DialogueClip clip = Clip({{"one", "two"}, {"three"}, {"four"}}, false);
  int ended = 0;
  DialogueMenu::Play(&clip, [&] { ++ended; });
  // Skipping starts before any letter has been typed.
  Frames(1.1);
  page->Skip();
  EXPECT_FALSE(page->skipBtn->activeSelf());
  // Time for the opening to finish and for about 0.6 s for each of the three items; the action
  // must have run once by then.
  Frames(0.4 + 0.61 * 3);
  EXPECT_EQ(ended, 1);
  EXPECT_NE(page->text->text, "three");
  EXPECT_NE(page->text->text, "four");
}

TEST_F(Dialogue, WithoutAPageOrClipTheActionStillRuns) {
  int ended = 0;
  const DialogueClip clip = Clip({{"x"}}, true);
  DialogueMenu::Play(&clip, [&] { ++ended; });
  EXPECT_EQ(ended, 1);
  // The result is not needed, as Play looks the page up. From here on a page exists, so the next
  // call tests the missing clip alone.
  Page();
  DialogueMenu::Play(nullptr, [&] { ++ended; });
  EXPECT_EQ(ended, 2);
  const DialogueClip empty;
  DialogueMenu::Play(&empty, [&] { ++ended; });
  EXPECT_EQ(ended, 2);
  Frames(0.51);
  EXPECT_EQ(ended, 3);  // an empty clip ends after the opening wait
}

}  // namespace
