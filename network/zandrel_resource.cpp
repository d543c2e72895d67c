/*
 * Finds or builds the one resource component and remembers it, reading host and ports from a JSON
 * asset when the scene has no such object.
 */
#include "network/zandrel_resource.h"

#include "engine/log.h"
#include "engine/resources.h"

namespace {
engine::Ref<ZandrelResource> g_instance;
}

ZandrelResource* ZandrelResource::instance() {
  if (ZandrelResource* r = g_instance.get()) return r;
  if (engine::Object* o = engine::Object::Find("ZandrelResource"))
    if (auto* r = o->GetComponent<ZandrelResource>()) {
      g_instance = r;
      return r;
    }
  engine::Object* o = engine::Object::Create("ZandrelResource");
  engine::Object::DontDestroyOnLoad(o);
  auto* r = o->AddComponent<ZandrelResource>();
  if (auto asset = engine::Resources::LoadJson("ZandrelResource"); asset && asset->is_object()) {
    r->serverAddress = asset->value("serverAddress", std::string());
    // A missing or non-integer port leaves the default of 80, or 88 for the file server below.
    if (auto it = asset->find("port"); it != asset->end() && it->is_number_integer()) r->port = it->get<int>();
    if (auto it = asset->find("fileServerPort"); it != asset->end() && it->is_number_integer())
      r->fileServerPort = it->get<int>();
  }
  g_instance = r;
  return r;
}

void ZandrelResource::OnDestroy() {
  // A destroyed duplicate must not clear the reference to the remembered component.
  if (g_instance.get() == this) g_instance = nullptr;
}
