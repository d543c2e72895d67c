#pragma once
// The garage's pages in the scenes built in code: the customisation hub with its sub-pages and
// the photo mode over the free showroom camera join the menu scene, linked to the hub's
// "ShowCustomize" and "GotoOrbitCameraMenu"; the car shop's scene takes the same photo mode.
// Call InstallMenuPages once after each engine start, after the menu scene is registered.
namespace engine {
class Object;
}

namespace garage {

class CustomizeMenu;
class OrbitMenu;

void InstallMenuPages();  // also InstallMenuCarHooks
// The menu's showroom car bound as the player's own through the garage's car component.
void InstallMenuCarHooks();
// The pages added to the menu scene and linked to its hub (nothing without a hub).
void BuildMenuPages();
// The customisation hub and its sub-pages, made in the scene being built.
CustomizeMenu* BuildCustomizePages();
// The photo mode under `parent` (none: at the root), its camera the free showroom camera that
// travels on path curves around the car at the origin.
OrbitMenu* BuildOrbitPage(engine::Object* parent);

}  // namespace garage
