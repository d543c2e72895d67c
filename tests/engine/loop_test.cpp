/*
 * Pins down the order in which the engine calls its components, routines and timers, and checks
 * objects, transforms, scenes, random numbers, preferences and the engine's own lifetime. Most
 * loop tests attach a Recorder, whose callbacks append "tag.Call" to a shared trace, run frames of
 * a chosen length and compare the trace. Frame lengths are picked against the physics step of 0.02
 * s, so each test decides whether a step falls into a frame. The last tests own their engine
 * themselves and use no fixture.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Points at the running TraceTest's list and is null between tests, when Trace drops what it gets.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  void Awake() override { Trace(tag_ + ".Awake"); }
  void OnEnable() override { Trace(tag_ + ".OnEnable"); }
  void Start() override { Trace(tag_ + ".Start"); }
  void FixedUpdate() override { Trace(tag_ + ".Fixed"); }
  void Update() override { Trace(tag_ + ".Update"); }
  void LateUpdate() override { Trace(tag_ + ".Late"); }
  void OnDisable() override { Trace(tag_ + ".OnDisable"); }
  void OnDestroy() override { Trace(tag_ + ".OnDestroy"); }

  void Ping(std::string arg) { Trace(tag_ + ".Ping(" + arg + ")"); }
  void Bare() { Trace(tag_ + ".Bare"); }
  // Passes through one wait of each kind in turn, so the trace shows at which point of a frame
  // each one resumes.
  Routine Waits() {
    Trace(tag_ + ".waits:begin");
    co_await NextFrame();
    Trace(tag_ + ".waits:frame");
    co_await NextPhysicsStep();
    Trace(tag_ + ".waits:step");
    co_await EndOfFrame();
    Trace(tag_ + ".waits:end");
    co_await WaitSeconds(0.1);
    Trace(tag_ + ".waits:seconds");
  }
  const MethodTable& methods() const override {
    // Chained to the base table, so inherited names still resolve. These entries are what
    // SendMessage, StartRoutine and Invoke look up by name.
    static const MethodTable table = MethodTable(&Component::methods())
                                         .Add("Ping", &Recorder::Ping)
                                         .Add("Bare", &Recorder::Bare)
                                         .Add("Waits", &Recorder::Waits);
    return table;
  }

 private:
  std::string tag_;
};

class TraceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_trace = &trace;
  }
  void TearDown() override {
    // The engine goes down first, while the pointer is still set, so destruction callbacks have a
    // list to write to.
    EngineTest::TearDown();
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
};

// Keeps entries that begin with the prefix. Ending it with a dot, as in "b.", keeps out tags that
// merely begin alike, such as "b2".
std::vector<std::string> Filter(const std::vector<std::string>& v, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& s : v)
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

}  // namespace

// Awake and OnEnable run inside AddComponent, while Start waits for the first frame. Game time
// adds up to 0.02, 0.03 and 0.06 s, which makes one, one and three steps in all.
TEST_F(TraceTest, FrameCallOrder) {
  Object* o = Object::Create("a");
  o->AddComponent<Recorder>("a");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  trace.clear();
  Loop::Frame(0.02f);  // exactly one physics step
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Fixed", "a.Update", "a.Late"}));
  trace.clear();
  Loop::Frame(0.01f);  // no step owed yet
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Update", "a.Late"}));
  trace.clear();
  Loop::Frame(0.03f);  // 0.06 s in all: two more steps, before the per-frame call
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Fixed", "a.Fixed", "a.Update", "a.Late"}));
}

TEST_F(TraceTest, PhysicsStepsFollowGameTimeWhateverTheFrameTime) {
  struct Case {
    float dt;
    int frames;
    int steps;
  };
  // Each case covers one second of game time, so each owes 50 steps of 0.02 s, whether a frame
  // holds several steps or several frames share one.
  for (const Case c : {Case{1.0f / 60, 60, 50}, Case{1.0f / 30, 30, 50}, Case{0.1f, 10, 50}, Case{0.005f, 200, 50}}) {
    engine::Runtime::Reset();
    Loop::RunFrames(c.frames, c.dt);
    EXPECT_EQ(Time::physicsStepCount(), c.steps) << "dt " << c.dt;
  }
  engine::Runtime::Reset();
  // Half speed turns one real second into 0.5 s of game time and so into 25 steps; unscaled time
  // still counts the full second.
  Time::set_timeScale(0.5f);
  Loop::RunFrames(60, 1.0f / 60);
  EXPECT_EQ(Time::physicsStepCount(), 25);
  EXPECT_NEAR(Time::time(), 0.5f, 1e-4);
  EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-4);
}

TEST_F(TraceTest, ObjectCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
  class Spawner : public Component {
   public:
    void Update() override {
      if (!spawned) {
        spawned = true;
        Object::Create("b")->AddComponent<Recorder>("b");
      }
    }
    bool spawned = false;
  };
  Object::Create("s")->AddComponent<Spawner>();
  // Frames of 0.001 s stay below a physics step, so no Fixed entry appears. The new object wakes
  // at once, but its Start and Update wait for the next frame.
  Loop::Frame(0.001f);
  EXPECT_EQ(Filter(trace, "b."), (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
  Loop::Frame(0.001f);
  EXPECT_EQ(Filter(trace, "b."), (std::vector<std::string>{"b.Awake", "b.OnEnable", "b.Start", "b.Update", "b.Late"}));
}

TEST_F(TraceTest, RoutinesResumeAtEachKindOfWait) {
  Object* o = Object::Create("r");
  auto* rec = o->AddComponent<Recorder>("r");
  trace.clear();
  ASSERT_TRUE(rec->StartRoutine("Waits"));
  EXPECT_EQ(trace, (std::vector<std::string>{"r.waits:begin"}));  // runs at once to its first wait
  trace.clear();
  Loop::Frame(0.001f);
  // Next frame: after the per-frame call, before the after-frame call.
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Start", "r.Update", "r.waits:frame", "r.Late"}));
  trace.clear();
  Loop::Frame(0.001f);  // no physics step in this frame
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Update", "r.Late"}));
  trace.clear();
  Loop::Frame(0.02f);  // a step: resumes right after it, then waits for the end of this frame
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Fixed", "r.waits:step", "r.Update", "r.Late", "r.waits:end"}));
  trace.clear();
  // The wait of 0.1 s began at 0.022 s and is due at 0.122 s. Four frames reach 0.102 s and two
  // more 0.142 s, which keeps the check off the exact border, where rounding would decide.
  Loop::RunFrames(4, 0.02f);  // 0.08 s: not yet
  EXPECT_TRUE(Filter(trace, "r.waits").empty());
  Loop::RunFrames(2, 0.02f);
  EXPECT_EQ(Filter(trace, "r.waits"), (std::vector<std::string>{"r.waits:seconds"}));
  // A routine that has run to its end is dropped from the count.
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(TraceTest, GameSecondsFollowTimeScaleRealSecondsDoNot) {
  struct Waiter : Component {
    int game = 0, real = 0;
    Routine Game() {
      co_await WaitSeconds(1.0);
      ++game;
    }
    Routine Real() {
      co_await WaitRealSeconds(1.0);
      ++real;
    }
  };
  auto* w = Object::Create("w")->AddComponent<Waiter>();
  w->StartRoutine(w->Game());
  w->StartRoutine(w->Real());
  Time::set_timeScale(0.5f);
  // 61 frames make about 1.017 real seconds but 0.508 game seconds, so one wait is over and the
  // other is not. The next 61 bring game time to about 1.017 s.
  Loop::RunFrames(61, 1.0f / 60);
  EXPECT_EQ(w->real, 1);
  EXPECT_EQ(w->game, 0);
  Loop::RunFrames(61, 1.0f / 60);
  EXPECT_EQ(w->game, 1);
}

TEST_F(TraceTest, NestedRoutinesStoppingByNameAndWithTheirOwner) {
  struct Nest : Component {
    std::vector<std::string> log;
    Routine Inner() {
      log.push_back("inner:1");
      co_await NextFrame();
      log.push_back("inner:2");
    }
    Routine Outer() {
      log.push_back("outer:1");
      // Awaiting another routine runs it at once to its first wait, and the outer one goes on in
      // the same frame in which the inner one ends.
      co_await Inner();
      log.push_back("outer:2");
      co_await WaitUntil([this] { return go; });
      log.push_back("outer:3");
    }
    // Has no end of its own, so it leaves the count only when stopped by name or along with its
    // object.
    Routine Forever() {
      for (;;) {
        ++ticks;
        co_await NextFrame();
      }
    }
    bool go = false;
    int ticks = 0;
  };
  Object* o = Object::Create("n");
  auto* n = o->AddComponent<Nest>();
  // The name is given by the caller here, and StopRoutine finds the routine by it.
  n->StartRoutine(n->Outer(), "outer");
  n->StartRoutine(n->Forever(), "forever");
  Loop::RunFrames(3, 0.01f);
  EXPECT_EQ(n->log, (std::vector<std::string>{"outer:1", "inner:1", "inner:2", "outer:2"}));
  n->go = true;
  Loop::Frame(0.01f);
  EXPECT_EQ(n->log.back(), "outer:3");
  // One tick on starting and one in each of four frames.
  EXPECT_EQ(n->ticks, 5);
  n->StopRoutine("forever");
  Loop::RunFrames(2, 0.01f);
  EXPECT_EQ(n->ticks, 5);
  n->StartRoutine(n->Forever(), "forever");
  o->SetActive(false);  // deactivating the object stops its routines
  o->SetActive(true);
  Loop::RunFrames(2, 0.01f);
  // The restart ticked once before the object was switched off. Activating it again does not bring
  // the routine back, so the count stays at 6.
  EXPECT_EQ(n->ticks, 6);
  n->StartRoutine(n->Forever());
  Object::Destroy(o);
  Loop::RunFrames(2, 0.01f);
  EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(TraceTest, CallsByNameWithAndWithoutArgument) {
  Object* o = Object::Create("m");
  o->AddComponent<Recorder>("m");
  trace.clear();
  EXPECT_TRUE(o->SendMessage("Ping", std::string("x")));
  // A string literal is accepted where the method takes a std::string.
  EXPECT_TRUE(o->SendMessage("Ping", "lit"));
  // A method without parameters is still called, and the argument is dropped.
  EXPECT_TRUE(o->SendMessage("Bare", std::string("ignored")));
  EXPECT_FALSE(o->SendMessage("Missing"));  // no receiver: no error
  EXPECT_TRUE(o->SendMessage("Ping", 5));   // wrong type: logged, not called
  EXPECT_EQ(trace, (std::vector<std::string>{"m.Ping(x)", "m.Ping(lit)", "m.Bare"}));
  // The true result above means that a receiver was found, not that it ran; the logged error tells
  // the two apart.
  EXPECT_EQ(log->Count("wrong type", LogLevel::Error), 1u);
  EXPECT_EQ(log->Count("Missing"), 0u);

  Object* child = Object::Create("c");
  child->AddComponent<Recorder>("c");
  child->transform().SetParent(&o->transform());
  trace.clear();
  // Reaches the object itself first, then its children.
  o->BroadcastMessage("Bare");
  EXPECT_EQ(trace, (std::vector<std::string>{"m.Bare", "c.Bare"}));
}

TEST_F(TraceTest, InvokeAfterDelayAndRepeating) {
  Object* o = Object::Create("i");
  auto* r = o->AddComponent<Recorder>("i");
  trace.clear();
  r->Invoke("Bare", 0.5f);
  // First due at 1.0 s, then every 0.25 s. It shares its name with the single call above, so the
  // cancel below goes by that name.
  r->InvokeRepeating("Bare", 1.0f, 0.25f);
  Loop::RunFrames(30, 1.0f / 60);  // 0.5 s
  EXPECT_EQ(Filter(trace, "i.Bare").size(), 1u);
  // 76 frames make about 1.27 s: one single call and two repeats, with the next repeat due at 1.5
  // s.
  Loop::RunFrames(46, 1.0f / 60);  // ~1.27 s: repeating fired at 1.0 and 1.25
  EXPECT_EQ(Filter(trace, "i.Bare").size(), 3u);
  EXPECT_TRUE(r->IsInvoking("Bare"));
  r->CancelInvoke("Bare");
  EXPECT_FALSE(r->IsInvoking());
  Loop::RunFrames(60, 1.0f / 60);
  EXPECT_EQ(Filter(trace, "i.Bare").size(), 3u);
}

TEST_F(TraceTest, ActivationEnablingAndDestruction) {
  Object* parent = Object::Create("p");
  Object* child = Object::Create("c");
  child->transform().SetParent(&parent->transform());
  // An inactive parent makes the child inactive too, so a component added now wakes when the
  // parent is switched on.
  parent->SetActive(false);
  child->AddComponent<Recorder>("c");
  EXPECT_TRUE(trace.empty());  // no Awake while inactive
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  trace.clear();
  auto* rec = child->GetComponent<Recorder>();
  rec->set_enabled(false);
  Loop::Frame(0.001f);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));  // disabled: no Start or Update
  trace.clear();
  // Enabled again so that the destruction has an OnDisable to make before OnDestroy.
  rec->set_enabled(true);
  Ref<Recorder> ref(rec);
  Object::Destroy(parent);
  EXPECT_TRUE(ref);  // destruction waits for the end of the frame
  Loop::Frame(0.001f);
  EXPECT_FALSE(ref);
  // The prefix leaves out the OnEnable and frame calls made since the trace was cleared.
  // Destroying the parent took the child along.
  EXPECT_EQ(Filter(trace, "c.OnD"), (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
  EXPECT_EQ(Object::Find("c"), nullptr);
}

namespace {

// Overrides none of the per-step methods.
class StartsOnly : public Component {
 public:
  explicit StartsOnly(std::string tag) : tag_(std::move(tag)) {}
  void Start() override { Trace(tag_ + ".Start"); }

 private:
  std::string tag_;
};

// Takes its per-step methods from its base class.
class InheritsRecorder : public Recorder {
 public:
  using Recorder::Recorder;
};

}  // namespace

TEST_F(TraceTest, ComponentsWithoutStepMethodsStartInOrderAndInheritedOnesRun) {
  Object* a = Object::Create("a");
  a->AddComponent<StartsOnly>("q");
  Object* b = Object::Create("b");
  b->AddComponent<InheritsRecorder>("b");
  trace.clear();
  Loop::Frame(0.02f);
  // Start comes right before a component's own first step call, and one without step methods still
  // gets its Start in its place in the order.
  EXPECT_EQ(trace, (std::vector<std::string>{"q.Start", "b.Start", "b.Fixed", "b.Update", "b.Late"}));
  // Components added later to an object whose components have all started.
  a->AddComponent<StartsOnly>("q2");
  a->AddComponent<Recorder>("r");
  trace.clear();
  Loop::Frame(0.02f);
  // r was added last but runs before b, because calls follow the order of the objects and then of
  // the components within each.
  EXPECT_EQ(trace, (std::vector<std::string>{"q2.Start", "r.Start", "r.Fixed", "b.Fixed", "r.Update", "b.Update",
                                             "r.Late", "b.Late"}));
  trace.clear();
  Loop::Frame(0.01f);
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Update", "b.Update", "r.Late", "b.Late"}));
  // Disabled components, one of them never started, and the same enabled again.
  auto* r = a->GetComponent<Recorder>();
  r->set_enabled(false);
  // Added and disabled before any frame, so it has been awake but not yet started.
  auto* late = b->AddComponent<Recorder>("late");
  late->set_enabled(false);
  trace.clear();
  Loop::Frame(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"b.Fixed", "b.Update", "b.Late"}));
  r->set_enabled(true);
  late->set_enabled(true);
  trace.clear();
  Loop::Frame(0.02f);
  // r had its Start earlier and gets no second one. For late it is made up for now, after b.Fixed
  // and just before its own first step.
  EXPECT_EQ(trace, (std::vector<std::string>{"r.Fixed", "b.Fixed", "late.Start", "late.Fixed", "r.Update", "b.Update",
                                             "late.Update", "r.Late", "b.Late", "late.Late"}));
}

// Frames without changes repeat the calls of the frame before; a call that enables, disables,
// deactivates or creates reaches the rest of the same pass as a fresh walk would.
TEST_F(TraceTest, ChangesMadeByACallReachTheRestOfItsPass) {
  class Actor : public Component {
   public:
    std::function<void()> act;
    void Update() override {
      // Emptied before the call, so each action runs in one Update and is not repeated in the next
      // frame.
      if (auto a = std::exchange(act, nullptr)) a();
    }
  };
  // Created first, so its Update comes before those of the recorders and its changes meet a pass
  // that is still under way.
  auto* actor = Object::Create("t")->AddComponent<Actor>();
  auto* b = Object::Create("b")->AddComponent<Recorder>("b");
  Object* c = Object::Create("c");
  c->AddComponent<Recorder>("c");
  Object* d = Object::Create("d");
  d->AddComponent<Recorder>("d");
  auto* d2 = d->AddComponent<Recorder>("d2");
  d2->set_enabled(false);
  // Runs one frame and keeps the entries ending in ".Update", in the order they were made. Start
  // and LateUpdate entries fall away.
  const auto updates = [&] {
    trace.clear();
    Loop::Frame(0.001f);
    std::vector<std::string> out;
    for (const auto& s : trace)
      if (s.size() > 7 && s.compare(s.size() - 7, 7, ".Update") == 0) out.push_back(s);
    return out;
  };
  using Calls = std::vector<std::string>;
  // Repeated so that the frames settle into an unchanged call order before something changes it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(updates(), (Calls{"b.Update", "c.Update", "d.Update"})) << i;
  actor->act = [&] {
    b->set_enabled(false);
    c->SetActive(false);
    d2->set_enabled(true);
  };
  // b and c drop out though their turn had not come, and d2 joins the same pass. The second call
  // shows that the new order lasts.
  EXPECT_EQ(updates(), (Calls{"d.Update", "d2.Update"}));
  EXPECT_EQ(updates(), (Calls{"d.Update", "d2.Update"}));
  Object* e = nullptr;
  actor->act = [&] {
    b->set_enabled(true);
    c->SetActive(true);
    d->GetComponent<Recorder>()->set_enabled(false);
    e = Object::Create("e");
    e->AddComponent<Recorder>("e");
  };
  EXPECT_EQ(updates(), (Calls{"b.Update", "c.Update", "d2.Update"}));  // e is newer than the pass
  EXPECT_EQ(updates(), (Calls{"b.Update", "c.Update", "d2.Update", "e.Update"}));
  // The object is gone while the pass that held it still runs, so the rest of the pass must not
  // reach it.
  actor->act = [&] { Object::DestroyImmediate(c); };
  EXPECT_EQ(updates(), (Calls{"b.Update", "d2.Update", "e.Update"}));
  EXPECT_EQ(updates(), (Calls{"b.Update", "d2.Update", "e.Update"}));
}

TEST_F(EngineTest, TaggedObjectsAreFoundInCreationOrder) {
  Object* a = Object::Create("a");
  Object* b = Object::Create("b");
  Object* c = Object::Create("c");
  // Tagged in the order c, b, a, so finding a before c shows that creation decides and not
  // tagging.
  c->set_tag("T");
  b->set_tag("U");
  a->set_tag("T");
  EXPECT_EQ(Object::FindGameObjectsWithTag("T"), (std::vector<Object*>{a, c}));
  EXPECT_EQ(Object::FindWithTag("U"), b);
  a->set_tag("Untagged");
  EXPECT_EQ(Object::FindWithTag("T"), c);
  const auto plain = Object::FindGameObjectsWithTag("Untagged");
  EXPECT_NE(std::find(plain.begin(), plain.end(), a), plain.end());
  // An object with a tag of its own is not listed among the untagged ones.
  EXPECT_EQ(std::find(plain.begin(), plain.end(), c), plain.end());
  // Inactive objects are not found by tag, even though the tag stays on them.
  c->SetActive(false);
  EXPECT_EQ(Object::FindWithTag("T"), nullptr);
  c->SetActive(true);
  Object::Destroy(c);
  Loop::Frame(0.02f);
  EXPECT_TRUE(Object::FindGameObjectsWithTag("T").empty());
  Object* d = Object::Create("d");
  // Again tagged out of order, now with an object made later, to show that the order holds after a
  // removal.
  d->set_tag("T");
  b->set_tag("T");
  a->set_tag("T");
  EXPECT_EQ(Object::FindGameObjectsWithTag("T"), (std::vector<Object*>{a, b, d}));
}

TEST_F(EngineTest, WorldPosesFollowEveryMoveOfAnAncestor) {
  const auto near = [](const Vector3& v, const Vector3& want) {
    return Vec3::Magnitude(v - want) < 1e-4f;
  };
  Object* root = Object::Create("root");
  Object* mid = Object::Create("mid");
  Object* leaf = Object::Create("leaf");
  mid->transform().SetParent(&root->transform(), false);
  leaf->transform().SetParent(&mid->transform(), false);
  root->transform().set_position({10, 0, 0});
  mid->transform().set_localPosition({0, 0, 2});
  leaf->transform().set_localPosition({1, 0, 0});
  // Positions are read between the moves on purpose: a world pose remembered from an earlier read
  // would give a stale answer after an ancestor moves.
  EXPECT_TRUE(near(leaf->transform().position(), {11, 0, 2}));
  EXPECT_TRUE(near(root->transform().InverseTransformPoint({11, 0, 2}), {1, 0, 2}));
  root->transform().set_position({20, 0, 0});
  EXPECT_TRUE(near(leaf->transform().position(), {21, 0, 2}));
  root->transform().set_rotation(Quat::Euler(0, 90, 0));  // local +z is world +x, local +x world -z
  // Mid lies 2 along the root's +z, now world +x, at 22. The leaf's 1 along +x becomes -1 in world
  // z.
  EXPECT_TRUE(near(leaf->transform().position(), {22, 0, -1}));
  mid->transform().set_localScale({2, 2, 2});
  // Mid's scale doubles the leaf's offset from 1 to 2 but leaves mid's own position alone.
  EXPECT_TRUE(near(leaf->transform().position(), {22, 0, -2}));
  EXPECT_TRUE(near(root->transform().InverseTransformPoint({22, 0, -2}), {2, 0, 2}));
  EXPECT_TRUE(near(leaf->transform().InverseTransformPoint(leaf->transform().position()), {0, 0, 0}));
  leaf->transform().set_position({0, 0, 0});
  EXPECT_TRUE(near(leaf->transform().localPosition(), {0, 0, -11}));  // 22 m behind mid, halved
  leaf->transform().set_localPosition({1, 0, 0});
  Object* other = Object::Create("other");
  other->transform().set_position({0, 5, 0});
  // Passing true keeps the world pose, so the local one is worked out anew. From here on root no
  // longer moves the leaf and other does.
  leaf->transform().SetParent(&other->transform(), true);
  EXPECT_TRUE(near(leaf->transform().position(), {22, 0, -2}));
  root->transform().set_position({0, 0, 0});
  EXPECT_TRUE(near(leaf->transform().position(), {22, 0, -2}));
  other->transform().set_position({0, 6, 0});
  EXPECT_TRUE(near(leaf->transform().position(), {22, 1, -2}));
}

TEST_F(TraceTest, ScenesSingleAdditiveAndPersistentObjects) {
  // A scene is a function that fills it, run when the scene is loaded.
  SceneManager::Register("A", [] { Object::Create("inA"); });
  SceneManager::Register("B", [] { Object::Create("inB"); });
  SceneManager::LoadScene("A");
  Loop::Frame(0.01f);
  Object* keep = Object::Find("inA");
  ASSERT_NE(keep, nullptr);
  Object::DontDestroyOnLoad(Object::Create("kept"));
  // Additive loading keeps scene A and its objects next to B, whereas the plain load further down
  // replaces both.
  SceneManager::LoadScene("B", LoadSceneMode::Additive);
  Loop::Frame(0.01f);
  EXPECT_NE(Object::Find("inA"), nullptr);
  EXPECT_NE(Object::Find("inB"), nullptr);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  SceneManager::LoadScene("B");
  Loop::Frame(0.01f);
  EXPECT_EQ(Object::Find("inA"), nullptr);
  EXPECT_NE(Object::Find("inB"), nullptr);
  // Outlives the plain load because it was marked to be kept, unlike inA from the same time.
  EXPECT_NE(Object::Find("kept"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "B");

  SceneManager::LoadScene("Nowhere");
  EXPECT_EQ(log->Count("Nowhere", LogLevel::Error), 1u);
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);

  auto op = SceneManager::LoadSceneAsync("A");
  ASSERT_TRUE(op);
  float last = 0.0f;
  int frames = 0;
  // The frame limit makes a load that does not finish fail the check below instead of hanging the
  // test.
  while (!op->isDone() && frames < 20) {
    Loop::Frame(0.01f);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
    ++frames;
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_NE(Object::Find("inA"), nullptr);
}

TEST_F(EngineTest, TransformsWithParents) {
  Object* p = Object::Create("p");
  Object* c = Object::Create("c");
  p->transform().set_position({10, 0, 0});
  p->transform().set_rotation(Quat::Euler(0, 90, 0));  // heading 90: forward is +x
  EXPECT_NEAR(p->transform().forward().x, 1.0f, 1e-5);
  c->transform().SetParent(&p->transform(), false);
  c->transform().set_localPosition({0, 0, 2});
  const Vector3 w = c->transform().position();
  EXPECT_NEAR(w.x, 12.0f, 1e-4);
  EXPECT_NEAR(w.z, 0.0f, 1e-4);
  // Detached with its world pose kept: the position stays at x 12, and the parent's heading of 90
  // becomes the child's own.
  c->transform().SetParent(nullptr, true);
  EXPECT_NEAR(c->transform().position().x, 12.0f, 1e-4);
  EXPECT_NEAR(c->transform().eulerAngles().y, 90.0f, 1e-3);
  const Vector3 e = Quat::EulerAngles(Quat::Euler(30, 200, 10));
  EXPECT_NEAR(e.x, 30, 1e-3);
  // The angles come back as given, with 200 not turned into -160.
  EXPECT_NEAR(e.y, 200, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
  // Turning from forward to right counts as positive, the same sense in which headings grow.
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.0f, 1e-4);
}

TEST_F(EngineTest, CurvesRandomAndPrefs) {
  AnimationCurve curve({{0, 0, 0, 1}, {1, 1, 1, 0}});
  // Outside its keys a curve holds the value of the nearest end.
  EXPECT_FLOAT_EQ(curve.Evaluate(-5), 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(5), 1.0f);
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6);
  const auto lin = AnimationCurve::Linear(0, 10, 2, 20);
  // A quarter of the way from time 0 to 2, so 10 plus a quarter of 10.
  EXPECT_NEAR(lin.Evaluate(0.5f), 12.5f, 1e-5);

  Random::InitState(42);
  std::vector<float> a;
  for (int i = 0; i < 5; ++i) a.push_back(Random::Range(0.0f, 10.0f));
  // Still the value given to InitState, even after five draws.
  EXPECT_EQ(Random::seed(), 42);
  Random::InitState(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Range(0.0f, 10.0f), a[static_cast<size_t>(i)]);
  for (int i = 0; i < 1000; ++i) {
    const int r = Random::Range(3, 7);
    // For whole numbers the lower bound can be drawn and the upper one cannot.
    EXPECT_GE(r, 3);
    EXPECT_LT(r, 7);
  }

  PlayerPrefs::SetInt("n", 7);
  PlayerPrefs::SetString("s", "سلام");
  PlayerPrefs::Reload();  // as after a restart
  // No save call came before the reload, so setting a value is enough for it to last.
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 7);
  EXPECT_EQ(PlayerPrefs::GetString("s"), "سلام");
  EXPECT_EQ(PlayerPrefs::GetFloat("n", 1.5f), 1.5f);  // wrong kind gives the default
  PlayerPrefs::DeleteKey("n");
  EXPECT_FALSE(PlayerPrefs::HasKey("n"));
}

// Every build must draw the same points: x is the first draw, whatever order the compiler
// gives a call's arguments.
TEST(RandomGenerator, PointsTakeTheirCoordinatesInDrawOrder) {
  int spheres = 0, circles = 0;
  for (int32_t seed = 1; seed <= 100; ++seed) {
    // Two generators with one seed: one makes the point, the other repeats its draws by hand.
    RandomGenerator points(seed), draws(seed);
    const Vector3 p = points.insideUnitSphere();
    // Declarations in one statement run left to right, so x, y and z take the first, second and
    // third draw.
    const float x = draws.Range(-1.0f, 1.0f), y = draws.Range(-1.0f, 1.0f), z = draws.Range(-1.0f, 1.0f);
    if (x * x + y * y + z * z <= 1.0f) {  // the first try is the point
      EXPECT_EQ(p, Vector3(x, y, z)) << seed;
      ++spheres;
    }
    RandomGenerator circle(seed), circleDraws(seed);
    const Vector2 c = circle.insideUnitCircle();
    const float u = circleDraws.Range(-1.0f, 1.0f), v = circleDraws.Range(-1.0f, 1.0f);
    if (u * u + v * v <= 1.0f) {
      EXPECT_EQ(c, Vector2(u, v)) << seed;
      ++circles;
    }
  }
  // A ball fills about 52 percent of its cube and a circle about 79 percent of its square, so 100
  // seeds give far more than 20 first tries inside. The check keeps the comparisons above from
  // being skipped unnoticed.
  EXPECT_GT(spheres, 20);
  EXPECT_GT(circles, 20);
}

TEST_F(EngineTest, ResourcesRefuseClimbingOutOfTheContentFolder) {
  EXPECT_FALSE(Resources::LoadText("../CMakeLists.txt"));
  EXPECT_FALSE(Resources::LoadText("/etc/passwd"));
}

// --- the engine as an owned object ---------------------------------------------------------------

namespace {
// Lies outside any engine, so destructors can still write to it while their engine goes down.
std::vector<std::string> stateLog;
struct FirstState {
  int value = 0;
  ~FirstState() { stateLog.push_back("first"); }
};
struct SecondState {
  std::string text = "fresh";
  ~SecondState() { stateLog.push_back("second"); }
};
}  // namespace

TEST(EngineStateTest, LibraryStatesLiveAndDieWithTheirEngine) {
  // Other tests destroy these states too, so the list is emptied before this one counts on it.
  stateLog.clear();
  {
    engine::Engine run;
    EXPECT_EQ(&engine::Engine::Current(), &run);
    engine::State<FirstState>().value = 7;
    engine::State<SecondState>().text = "changed";
    EXPECT_EQ(engine::State<FirstState>().value, 7);  // made once, found again
    // The free function and the engine's own method reach the same object.
    EXPECT_EQ(&engine::State<FirstState>(), &run.State<FirstState>());
    engine::Object::Create("kept");
    EXPECT_EQ(engine::Object::All().size(), 1u);
  }
  // Dropped in the reverse order of making, and nothing of them is seen by the next run.
  EXPECT_EQ(stateLog, (std::vector<std::string>{"second", "first"}));
  engine::Engine next;
  EXPECT_EQ(engine::State<FirstState>().value, 0);
  EXPECT_EQ(engine::State<SecondState>().text, "fresh");
  EXPECT_TRUE(engine::Object::All().empty());
  // While one engine is owned, making another throws and does not replace it.
  EXPECT_THROW(engine::Engine second, std::logic_error);
}

TEST(EngineStateTest, AnEngineIsMadeOnDemandAndGivesWayToAnOwnedOne) {
  engine::State<FirstState>().value = 3;  // no engine owned here: one is made on demand
  ASSERT_TRUE(engine::Engine::HasCurrent());
  engine::Engine& onDemand = engine::Engine::Current();
  {
    engine::Engine owned;
    EXPECT_NE(&engine::Engine::Current(), &onDemand);
    EXPECT_EQ(engine::State<FirstState>().value, 0);
  }
  // The owned engine took the place of the one made on demand, which does not return once the
  // owned one is gone.
  EXPECT_FALSE(engine::Engine::HasCurrent());
}
