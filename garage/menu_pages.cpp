/*
 * Builds the garage's menu pages as object trees in code and hands them to the menu scene's hub.
 * InstallMenuPages subscribes to scene loads; when "Menu" arrives, BuildMenuPages looks up the hub
 * and links the customisation pages and the photo mode to it. The helpers at the top make controls
 * and pages and wire them by handler name, so the strings here have to match the names the pages
 * register. The car hooks are separate: they bind a car object to a saved record when the menu
 * asks for it.
 */
#include "garage/menu_pages.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"
#include "frontend/first_menu.h"
#include "frontend/menu_hooks.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/customize_menu.h"
#include "garage/orbit_menu.h"
#include "ui/btn.h"
#include "ui/edit_text.h"
#include "ui/scene_build.h"
#include "ui/scroll_list.h"
#include "ui/seek_bar.h"
#include "vehicle/path_curve.h"
#include "vehicle/share_resource.h"

namespace garage {

namespace {

using ui::build::Child;
using ui::build::PageObject;

// The button keeps the page's object and the handler's name as a string, so a misspelt handler
// still compiles.
template <class B = ui::BTN>
B* Button(engine::Object* parent, const std::string& name, ui::Page* target, const std::string& handler) {
  auto* b = Child(parent, name)->AddComponent<B>();
  b->textMesh = b->gameObject().template AddComponent<engine::TextMesh>();
  b->SetObj(&target->gameObject());
  b->SetFunc(handler);
  return b;
}

// Two handler names go to the page: onSeek takes the Preview one and onChange the other. Both are
// plain strings, so swapping them at a call would still compile.
ui::SeekBar* Slider(engine::Object* parent, const std::string& name, ui::Page* target, float min, float max,
                    const std::string& onSeek, const std::string& onChange) {
  auto* s = Child(parent, name)->AddComponent<ui::SeekBar>();
  s->seek = Child(&s->gameObject(), "Seek");
  s->bar = Child(&s->gameObject(), "Bar");
  s->obj = &target->gameObject();
  s->min = min;
  s->max = max;
  s->onSeek = onSeek;
  s->onChange = onChange;
  return s;
}

template <class B>
engine::ObjectTemplate ItemButton(const char* name) {
  // The lambda keeps the bare pointer, not a copy of the text, so name must outlive the template;
  // the string literals passed here do.
  return engine::ObjectTemplate([name] {
    engine::Object* o = engine::Object::Create(name);
    auto* b = o->AddComponent<B>();
    b->selected = Child(o, "Selected", false);
    return o;
  });
}

// Shared skeleton of the pages that offer a list of items to buy or set. P needs the fields filled
// below and handlers named BuyWithCoin, BuyWithGold and SetViewing; a missing field stops the
// build, a missing handler does not.
template <class P>
P* ChoicePage(engine::Object* parent, const std::string& name, engine::ObjectTemplate item) {
  auto* page = PageObject<P>(parent, name);
  engine::Object* root = page->rootView.get();
  page->list = Child(root, "List")->AddComponent<ui::List>();
  page->itemBTN = std::move(item);
  page->btnCoin = Button(root, "BuyCoin", page, "BuyWithCoin");
  page->btnGold = Button(root, "BuyGold", page, "BuyWithGold");
  page->btnSet = Button(root, "Set", page, "SetViewing");
  page->buyText = Child(root, "BuyText", false);
  page->curentTxt = Child(root, "Current", false);
  return page;
}

ui::EditText* Field(engine::Object* parent, const std::string& name, int maxLen, bool onlyNumber) {
  auto* f = Child(parent, name)->AddComponent<ui::EditText>();
  f->maxLen = maxLen;
  f->onlyNumber = onlyNumber;
  return f;
}

// A closed ring of path nodes around the car at the origin.
vehicle::PathCurve* Ring(engine::Object* parent, const std::string& name, float radius, float height, int nodes) {
  engine::Object* o = Child(parent, name);
  // One node more than asked for: i % nodes brings the last back to angle 0, so the ring closes on
  // its own start. With 12 nodes, n3 stands a quarter turn on at (radius, height, 0), and n12 on
  // the same spot as n0. nodes must be above zero, as it divides.
  for (int i = 0; i <= nodes; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i % nodes) / static_cast<float>(nodes);
    engine::Object* n = Child(o, "n" + std::to_string(i));
    n->transform().set_position({std::sin(a) * radius, height, std::cos(a) * radius});
    n->AddComponent<vehicle::PathNode>();
  }
  auto* curve = o->AddComponent<vehicle::PathCurve>();
  curve->loop = true;
  // Refreshed at once, as ShowroomCamera reads positions from the rings while still building.
  curve->ForceRefresh();
  return curve;
}

// The free showroom camera: its eye runs up a curve through three rings (low and wide to high
// and close), looking at a small ring around the car's middle.
engine::Camera* ShowroomCamera(engine::Object* parent) {
  engine::Object* o = Child(parent, "ShowroomCamera");
  auto* cam = o->AddComponent<engine::Camera>();
  auto* orbit = o->AddComponent<MenuOrbitCurve>();
  orbit->cam = cam;
  engine::Object* curves = Child(parent, "ShowroomCurves");
  orbit->mainCurve = Ring(curves, "Main", 4.5f, 0.6f, 12);
  orbit->curve2 = Ring(curves, "Middle", 3.8f, 1.6f, 12);
  orbit->curve3 = Ring(curves, "High", 2.6f, 2.8f, 12);
  orbit->targetCurve = Ring(curves, "Target", 0.4f, 0.5f, 12);
  engine::Object* live = Child(curves, "RealTime");
  engine::Object* nodes[3];
  for (int i = 0; i < 3; ++i) {
    nodes[i] = Child(live, "n" + std::to_string(i));
    nodes[i]->AddComponent<vehicle::PathNode>();
  }
  // The three nodes need places on their rings before the live curve is refreshed over them;
  // Locate moves them from then on.
  nodes[0]->transform().set_position(orbit->mainCurve->ProgressToPos(0.0f));
  nodes[1]->transform().set_position(orbit->curve2->ProgressToPos(0.0f));
  nodes[2]->transform().set_position(orbit->curve3->ProgressToPos(0.0f));
  orbit->realTimeNodes1 = nodes[0];
  orbit->realTimeNodes2 = nodes[1];
  orbit->realTimeNodes3 = nodes[2];
  orbit->realTimeCurve = live->AddComponent<vehicle::PathCurve>();
  orbit->realTimeCurve->ForceRefresh();
  orbit->speedX = 8.0f;
  orbit->speedY = 1.0f;
  // Unsmoothed, so the camera starts at its goal instead of gliding in from where its object was
  // created.
  orbit->Locate(false);
  return cam;
}

}  // namespace

OrbitMenu* BuildOrbitPage(engine::Object* parent) {
  auto* orbit = PageObject<OrbitMenu>(parent, "OrbitMenu");
  engine::Object* o = &orbit->gameObject();
  orbit->header = Child(o, "Header");
  orbit->capturedView = Child(o, "Captured", false);
  orbit->captureOverlay = Child(o, "Overlay", false);
  // The field holds the button's object, not its component, because the photo mode shows and hides
  // it whole.
  orbit->shutterBtn = &Button(orbit->rootView.get(), "Shutter", orbit, "CaptureImage")->gameObject();
  Button(orbit->capturedView.get(), "Save", orbit, "Save");
  Button(orbit->capturedView.get(), "Share", orbit, "Share");
  orbit->prizeTxt = Child(orbit->capturedView.get(), "Prize", false);
  orbit->capturedImagePlace = Child(orbit->capturedView.get(), "Image")->AddComponent<engine::MeshRenderer>();
  orbit->shareTitle = vehicle::ShareResource::instance().shareTitleCafe;
  orbit->shareTitleMyket = vehicle::ShareResource::instance().shareTitleMyket;
  orbit->camera = ShowroomCamera(o);
  return orbit;
}

CustomizeMenu* BuildCustomizePages() {
  auto* hub = PageObject<CustomizeMenu>(nullptr, "CustomizeMenu");
  engine::Object* pages = Child(nullptr, "CustomizePages");
  // One template serves six pages: ChoicePage takes it by value, so each gets its own copy. The
  // paint page has its own, as its items are ColorBTN.
  const auto item = ItemButton<ui::OtherItemBTN>("ItemBTN");
  hub->hoodPage = ChoicePage<CustomizeMenuHood>(pages, "CustomizeMenuHood", item);
  hub->spoilerPage = ChoicePage<CustomizeMenuSpoiler>(pages, "CustomizeMenuSpoiler", item);
  hub->bodyKitFrontPage = ChoicePage<CustomizeMenuBodyKitFront>(pages, "CustomizeMenuBodyKitFront", item);
  hub->bodyKitBackPage = ChoicePage<CustomizeMenuBodyKitBack>(pages, "CustomizeMenuBodyKitBack", item);
  hub->carPaintPage = ChoicePage<CustomizeMenuCarPaint>(pages, "CustomizeMenuCarPaint", ItemButton<ui::ColorBTN>("ColorBTN"));
  hub->stickerPage = ChoicePage<StickerMenu>(pages, "StickerMenu", item);

  // The tires and suspension pages open from the wheels page, so they are linked to it and get no
  // button on the hub.
  auto* wheels = ChoicePage<CustomizeMenuWheels>(pages, "CustomizeMenuWheels", item);
  Button(wheels->rootView.get(), "Tires", wheels, "ShowTires");
  Button(wheels->rootView.get(), "Suspension", wheels, "ShowSuspension");
  auto* tires = PageObject<CustomizeMenuTires>(pages, "CustomizeMenuTires");
  tires->list = Child(tires->rootView.get(), "List")->AddComponent<ui::List>();
  auto* suspension = PageObject<CustomizeMenuSuspension>(pages, "CustomizeMenuSuspension");
  engine::Object* sRoot = suspension->rootView.get();
  // Both sliders run from minus to plus their limit, so 0 lies in the middle of the range.
  suspension->deltaXSeek =
      Slider(sRoot, "DeltaX", suspension, -CustomizeWheelItemGroup::kMaxDeltaPosX, CustomizeWheelItemGroup::kMaxDeltaPosX, "PreviewDeltaX", "SetDeltaX");
  suspension->angleSeek = Slider(sRoot, "Angle", suspension, -CustomizeWheelItemGroup::kMaxAngle,
                                 CustomizeWheelItemGroup::kMaxAngle, "PreviewAngle", "SetAngle");
  // This button's object is named SetDeltaX, like the slider's handler, but pressing it calls
  // SaveDeltaX; the angle pair is named the same way.
  suspension->btnSetDeltax = &Button(sRoot, "SetDeltaX", suspension, "SaveDeltaX")->gameObject();
  suspension->btnSetAngle = &Button(sRoot, "SetAngle", suspension, "SaveAngle")->gameObject();
  wheels->tiresPage = tires;
  wheels->suspensionPage = suspension;
  hub->wheelsPage = wheels;

  auto* plate = PageObject<CustomizeMenuPelak>(pages, "CustomizeMenuPelak");
  plate->pelakRoot = Child(plate->rootView.get(), "Plate");
  plate->pelakTxt = Field(plate->pelakRoot.get(), "Text", static_cast<int>(CustomizePelak::kMaxBytes), false);
  plate->cityNoTxt = Field(plate->pelakRoot.get(), "CityNo", 2, true);
  plate->btnSet = Button(plate->rootView.get(), "Set", plate, "SetViewing");
  hub->pelakPage = plate;

  auto* height = PageObject<CustomizeMenuHeight>(pages, "CustomizeMenuHeight");
  height->heightSeekBar = Slider(height->rootView.get(), "Height", height, CarCustomize::kMinHeight,
                                 CarCustomize::kMaxHeight, "PreviewHeight", "HeightChanged");
  height->btnSet = Button(height->rootView.get(), "Set", height, "SetViewing");
  hub->heightPage = height;

  // The hub's own buttons, one per sub-page.
  for (const char* handler : {"ShowPelak", "ShowHood", "ShowSpoiler", "ShowBodyKitFront", "ShowBodyKitBack",
                              "ShowCarPaint", "ShowWheels", "ShowHeight", "ShowSticker"})
    Button(hub->rootView.get(), handler, hub, handler);
  return hub;
}

void BuildMenuPages() {
  // The hub takes its static on its first show, after the scene is built.
  frontend::FirstMenu* hub = engine::Object::FindObjectOfType<frontend::FirstMenu>(true);
  if (!hub) return;
  hub->customizeMenu = BuildCustomizePages();
  hub->orbitMenu = BuildOrbitPage(nullptr);
}

void InstallMenuCarHooks() {
  auto& hooks = frontend::MenuHooks::Get();
  hooks.bindMyCar = [](engine::Object& car) {
    if (auto* property = car.GetComponent<CarProperty>()) property->SetToMyCar();
  };
  // Replaces the car's data only when the record differs. A car without data yet counts as
  // different; a record that is not a JSON object is ignored and leaves the car as it was.
  hooks.rebindMyCar = [](engine::Object& car, const nlohmann::json& record) {
    auto* property = car.GetComponent<CarProperty>();
    if (!property || !record.is_object()) return;
    if (property->carData && property->carData->GetJson() == record) return;  // its own change
    // Data first, then the binding: the other order would bind while the old record's data was
    // still set.
    property->SetCarData(std::make_shared<CarData>(record));
    property->SetToMyCar();
  };
}

void InstallMenuPages() {
  InstallMenuCarHooks();
  // The subscription stays for later loads, so each return to the Menu scene builds the pages
  // anew; calling this twice would subscribe twice.
  engine::SceneManager::sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name == "Menu") BuildMenuPages();
  });
}

}  // namespace garage
