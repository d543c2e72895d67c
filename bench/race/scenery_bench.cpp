// Scenery near the camera: 200 flags that sleep until the camera comes within 10 m and 50 light
// flares that sleep beyond 90 m, passed by a camera driving down the track at 30 m/s. The
// baseline does the same work the plain way: every piece stays awake and measures its own
// distance to the camera each frame, working only when near (ratio = ours / baseline per frame).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_baseline.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/mesh.h"
#include "engine/sprite.h"
#include "race/scenery_meshes.h"
#include "vehicle/area_behaviour.h"
#include "vehicle/optimize_flare.h"

namespace {

using engine::Vector3;

constexpr int kFlags = 200;
constexpr int kFlares = 50;
constexpr float kFlagSpacing = 10.0f;  // metres along the road
constexpr float kFlareSpacing = 40.0f;
constexpr float kRoad = kFlags * kFlagSpacing;
constexpr float kSpeed = 30.0f;  // m/s
constexpr float kDt = 1.0f / 60.0f;

// A flag that never sleeps: it polls its distance each frame and waves only when near.
class PolledFlag : public race::ZandrelCloth {
 public:
  void Awake() override {}  // no range trigger: always awake
  void LateUpdate() override {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam || engine::Vec3::Distance(cam->transform().position(), transform().position()) >= workingDistance)
      return;
    CustomUpdate(1.0f - engine::Vec3::Distance(cam->transform().position(), transform().position()) / 9.9f);
  }
};

// A flare that never sleeps: it polls its distance each frame and fades only when near.
class PolledFlare : public vehicle::OptimizeFlare {
 public:
  bool near = false;
  void LateUpdate() override {
    const engine::Camera* cam = engine::Camera::main();
    const bool nowNear =
        cam && engine::Vec3::Distance(cam->transform().position(), transform().position()) < showDistance;
    if (nowNear != near) Refresh(nowNear ? 1 : 0);
    near = nowNear;
    if (near) OptimizeFlare::LateUpdate();
  }
};

std::shared_ptr<engine::Mesh> FlagMesh() {
  auto m = std::make_shared<engine::Mesh>();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      m->vertices.push_back({static_cast<float>(x) * 0.3f, static_cast<float>(y) * 0.2f, 0.0f});
      m->colors.push_back({static_cast<float>(x) * 100.0f, 0.0f, 0.0f, 1.0f});
    }
  return m;
}

struct Scene {
  engine::Object* camera = nullptr;
  std::vector<race::ZandrelCloth*> flags;
  std::vector<vehicle::OptimizeFlare*> flares;
  float at = 0.0f;
};

template <class Flag, class Flare>
Scene MakeScene(bool polled) {
  engine::Runtime::Reset();
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  Scene s;
  s.camera = engine::Object::Create("Main Camera");
  s.camera->set_tag("MainCamera");
  s.camera->AddComponent<engine::Camera>();
  const auto mesh = FlagMesh();
  for (int i = 0; i < kFlags; ++i) {
    engine::Object* o = engine::Object::Create("Flag");
    o->SetActive(false);
    o->transform().set_position({4.0f, 0.0f, kFlagSpacing * static_cast<float>(i)});
    o->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto* flag = o->AddComponent<Flag>();
    flag->meshFilter = o->GetComponent<engine::MeshFilter>();
    o->SetActive(true);
    s.flags.push_back(flag);
  }
  for (int i = 0; i < kFlares; ++i) {
    engine::Object* o = engine::Object::Create("Flare");
    o->SetActive(false);
    o->transform().set_position({-6.0f, 5.0f, kFlareSpacing * static_cast<float>(i)});
    auto* flare = o->AddComponent<Flare>();
    flare->isDinamic = polled;
    flare->useCurve = false;
    for (const char* part : {"Point", "Halo"}) {
      engine::Object* p = engine::Object::Create(part);
      p->transform().SetParent(&o->transform(), false);
      (part[0] == 'P' ? flare->pointSprite : flare->haloSprite) = p->AddComponent<engine::SpriteRenderer>();
    }
    o->SetActive(true);
    s.flares.push_back(flare);
  }
  return s;
}

// One frame: the camera drives on (and starts the road again at its end).
void Frame(Scene& s) {
  s.at += kSpeed * kDt;
  if (s.at > kRoad) s.at -= kRoad;
  s.camera->transform().set_position({0.0f, 1.5f, s.at});
  engine::Loop::Frame(kDt);
}

int Waved(const Scene& s) {
  int n = 0;
  for (const auto* f : s.flags) n += f->simulations;
  return n;
}

void BM_SleepingScenery200Flags50Flares(benchmark::State& state) {
  Scene polled = MakeScene<PolledFlag, PolledFlare>(true);
  const double baseline = bench_support::SecondsPerCall([&] { Frame(polled); });
  const int polledWaves = Waved(polled);
  Scene ours = MakeScene<race::ZandrelCloth, vehicle::OptimizeFlare>(false);
  for (int i = 0; i < 300; ++i) Frame(ours);  // ten seconds of road before the timing, as the baseline had
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (auto _ : state) Frame(ours);
  const double perFrame = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
  int awakeFlares = 0;
  for (const auto* f : ours.flares) awakeFlares += f->enabled();
  // Both ways must wave flags as the camera passes and keep about three flares lit at a time.
  if (Waved(ours) == 0 || polledWaves == 0 || awakeFlares < 1 || awakeFlares > 6) {
    state.SkipWithError("the scenery did not wake as the camera passed");
    return;
  }
  state.counters["us_per_frame"] = perFrame * 1e6;
  state.counters["baseline_us"] = baseline * 1e6;
  state.counters["ratio"] = perFrame / baseline;
  state.counters["awake_flares"] = awakeFlares;
}
BENCHMARK(BM_SleepingScenery200Flags50Flares)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
