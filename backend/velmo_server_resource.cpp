#include "backend/velmo_server_resource.h"

#include <stdexcept>

#include "backend/detail/date_text.h"
#include "backend/detail/safe_what.h"
#include "core/util.h"
#include "engine/log.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

float Number(const json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_number())
    throw std::invalid_argument(std::string("resource member ") + key + " is no number");
  return it->get<float>();
}

float NumberDef(const json& obj, const char* key, float def) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_number() ? it->get<float>() : def;
}

void SendChange(const char* type, const std::string& name, float value, const std::string& desc) {
  VelmoServer::Send(json{{"type", type}, {"Data", {{"ResourceName", name}, {"Value", value}, {"Desc", desc}}}}.dump(),
                    true, true);
}

}  // namespace

void VelmoServer::Resource::OnChange(float prevValue, float currentValue, Modifier modifier, const std::string& desc) {
  try {
    OnChangeValue.Raise(prevValue, currentValue, modifier, desc);
  } catch (const std::exception& e) {
    engine::Log::Info("Resource change handler failed: " + Velmo::detail::SafeWhat(e));
  } catch (...) {
    engine::Log::Info("Resource change handler failed");
  }
}

nlohmann::ordered_json VelmoServer::Resource::ToJObject() const {
  nlohmann::ordered_json j;
  j["Name"] = Name;
  j["OfflineDelta"] = sOfflineDelta_.Value();
  j["Value"] = sValue_.Value();
  return j;
}

std::shared_ptr<VelmoServer::Resource> VelmoServer::Resource::GetResource(const std::string& name) {
  auto& list = Instance()->resources;
  for (const auto& r : list)
    if (r->Name == name) return r;
  auto made = std::make_shared<Resource>();
  made->Name = name;
  list.push_back(made);
  return made;
}

float VelmoServer::Resource::Get(const std::string& name, float alter) {
  for (const auto& r : Instance()->resources)
    if (r->Name == name) return r->Value();
  return alter;
}

void VelmoServer::Resource::Set(const std::string& name, float value, const std::string& desc) {
  const auto r = GetResource(name);
  const float old = r->Value();
  r->sValue_.SetValue(value);
  Instance()->SaveData_needForSave = true;
  if (!VelmoServer::IsOnline()) r->sOfflineDelta_.SetValue(r->OfflineDelta() + (value - old));
  r->OnChange(old, value, Modifier::Clinet, desc);
  SendChange("Resource.Set", name, value, desc);
}

void VelmoServer::Resource::Earn(const std::string& name, float value, const std::string& desc) {
  const auto r = GetResource(name);
  const float old = r->Value();
  r->sValue_.SetValue(old + value);
  Instance()->SaveData_needForSave = true;
  if (!VelmoServer::IsOnline()) r->sOfflineDelta_.SetValue(r->OfflineDelta() + value);
  r->OnChange(old, r->Value(), Modifier::Clinet, desc);
  SendChange("Resource.Earn", name, value, desc);
}

void VelmoServer::Resource::ApplyPush(const std::string& type, const json& message) {
  if (type == "Resource.Set") {
    const float before = Number(message, "BeforValue"), after = Number(message, "AfterValue");
    const auto r = GetResource(Util::AsStringDef(message, "ResourceName", ""));
    r->sValue_.SetValue(after);
    r->OnChange(before, after, Modifier::Server, "");
  } else if (type == "Resource.Earn") {
    const float before = Number(message, "BeforValue"), value = Number(message, "Value");
    const auto r = GetResource(Util::AsStringDef(message, "ResourceName", ""));
    r->sValue_.SetValue(r->Value() + value);
    r->OnChange(before, r->Value(), Modifier::Server, "");
  } else if (type == "Resource.Reset") {
    const auto data = message.find("Data");
    if (data == message.end() || !data->is_object()) throw std::invalid_argument("Resource.Reset without Data");
    const float resetTo = Number(*data, "ResetTo");
    const auto from = data->find("ResetFrom");
    const std::optional<float> resetFrom =
        from != data->end() && from->is_number() ? std::optional<float>(from->get<float>()) : std::nullopt;
    const auto r = GetResource(Util::AsStringDef(*data, "Name", ""));
    if (r->ResetTimeLife != TimeLife::Permanent) {
      if (!resetFrom) throw std::invalid_argument("Resource.Reset without ResetFrom");
      if (const auto at = Velmo::detail::ReadJsonDate(*data, "ResetAtDatetime")) r->ResetAtDateTime = *at;
      r->sResetFromValue_.SetValue(*resetFrom);
      r->sResetToValue_.SetValue(resetTo);
    }
    r->sValue_.SetValue(resetTo);
    r->OnChange(r->ResetFromValue(), resetTo, Modifier::Server, "");
  }
}

void VelmoServer::Resource::RebuildFromContent(const json& details) {
  if (!details.is_array()) throw std::invalid_argument("Resources.Detail is not an array");
  std::vector<std::shared_ptr<Resource>> list;
  for (const auto& element : details) {
    if (!element.is_object()) throw std::invalid_argument("a resource is not an object");
    auto r = std::make_shared<Resource>();
    r->Name = Util::AsStringDef(element, "Name", "");
    r->sValue_.SetValue(Number(element, "Value"));
    r->ResetTimeLife = static_cast<TimeLife>(Util::AsIntDef(element, "TimeLife", 0));
    if (r->ResetTimeLife != TimeLife::Permanent) {
      if (const auto at = Velmo::detail::ReadJsonDate(element, "ResetAtDatetime")) r->ResetAtDateTime = *at;
      r->sResetFromValue_.SetValue(NumberDef(element, "ResetFrom", 0.0f));
      r->sResetToValue_.SetValue(NumberDef(element, "ResetTo", 0.0f));
    }
    list.push_back(std::move(r));
  }
  Instance()->resources = std::move(list);
}

void VelmoServer::Resource::RebuildFromSave(const json& saved) {
  std::vector<std::shared_ptr<Resource>> list;
  if (saved.is_array()) {
    for (const auto& element : saved) {
      if (!element.is_object()) continue;
      auto r = std::make_shared<Resource>(NumberDef(element, "OfflineDelta", 0.0f));
      r->Name = Util::AsStringDef(element, "Name", "");
      r->sValue_.SetValue(NumberDef(element, "Value", 0.0f));
      list.push_back(std::move(r));
    }
  }
  Instance()->resources = std::move(list);
}

}  // namespace backend
