/*
 * Reads and changes named player resources and keeps the changes the server has not yet stored.
 * Set and Earn store the value, mark the save data, raise the event and then send a message;
 * online the change also joins a pending list, offline its amount joins the resource's offline
 * delta. ApplyPush takes in the server's own changes and sends nothing back. The two Rebuild
 * methods replace the whole list, so a pointer taken from GetResource before them refers to an
 * object no longer listed.
 */
#include "backend/velmo_server_resource.h"

#include <stdexcept>

#include "backend/detail/date_text.h"
#include "backend/detail/safe_what.h"
#include "core/guid.h"
#include "core/util.h"
#include "engine/log.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

// For members a message cannot do without: a missing or non-numeric one throws, where NumberDef
// falls back to a default.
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

nlohmann::ordered_json ChangeData(const std::string& name, float value, const std::string& desc) {
  nlohmann::ordered_json data;
  data["ResourceName"] = name;
  data["Value"] = value;
  data["Desc"] = desc;
  return data;
}

void SendChange(const char* type, nlohmann::ordered_json data) {
  nlohmann::ordered_json message;
  message["type"] = type;
  message["Data"] = std::move(data);
  VelmoServer::Send(message.dump(), true, true);
}

}  // namespace

// Swallowing the exception lets Set and Earn go on to keep and send the change after the event, so
// a failing handler cannot lose it.
void VelmoServer::Resource::OnChange(float prevValue, float currentValue, Modifier modifier, const std::string& desc) {
  try {
    OnChangeValue.Raise(prevValue, currentValue, modifier, desc);
  } catch (const std::exception& e) {
    engine::Log::Info("Resource change handler failed: " + Velmo::detail::SafeWhat(e));
  } catch (...) {
    engine::Log::Info("Resource change handler failed");
  }
}

// RebuildFromSave reads these three back. The reset period, date and values are not written, so a
// resource restored from the save is Permanent.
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
  // Read before the value is overwritten, as the offline delta and the event both need it.
  // Offline, a Set from 100 to 120 adds 20 to the delta.
  const float old = r->Value();
  r->sValue_.SetValue(value);
  Instance()->SaveData_needForSave = true;
  if (!VelmoServer::IsOnline()) r->sOfflineDelta_.SetValue(r->OfflineDelta() + (value - old));
  r->OnChange(old, value, Modifier::Clinet, desc);
  // Online the change carries an id and is kept until the server is known to have stored it.
  SendChange("Resource.Set", Instance()->KeepUntilStored("Resource.Set", ChangeData(name, value, desc)));
}

// Here value is an amount to add, negative for Dec and Drain: with 50 held, Earn of -5 leaves 45
// and, offline, adds -5 to the delta. The message carries the amount, not the new total.
void VelmoServer::Resource::Earn(const std::string& name, float value, const std::string& desc) {
  const auto r = GetResource(name);
  const float old = r->Value();
  r->sValue_.SetValue(old + value);
  Instance()->SaveData_needForSave = true;
  if (!VelmoServer::IsOnline()) r->sOfflineDelta_.SetValue(r->OfflineDelta() + value);
  r->OnChange(old, r->Value(), Modifier::Clinet, desc);
  SendChange("Resource.Earn", Instance()->KeepUntilStored("Resource.Earn", ChangeData(name, value, desc)));
}

void VelmoServer::Resource::ApplyPush(const std::string& type, const json& message) {
  if (type == "Resource.Set") {
    // The numbers are read before GetResource, so a malformed push throws without adding a
    // resource to the list.
    const float before = Number(message, "BeforValue"), after = Number(message, "AfterValue");
    const auto r = GetResource(Util::AsStringDef(message, "ResourceName", ""));
    r->sValue_.SetValue(after);
    r->OnChange(before, after, Modifier::Server, "");
  } else if (type == "Resource.Earn") {
    const float before = Number(message, "BeforValue"), value = Number(message, "Value");
    const auto r = GetResource(Util::AsStringDef(message, "ResourceName", ""));
    // Adds to the local value instead of taking BeforValue plus Value, so local changes the server
    // had not counted stay in. With 70 held, BeforValue 50 and Value 10, the result is 80 and the
    // event reports 50 to 80.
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
    // A Permanent resource takes just the new value. For the others ResetFrom is required, and its
    // check comes before the first write, so a push without it leaves the resource untouched.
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
  // Filled aside and swapped in at the end, so a throw on a bad element leaves the current list as
  // it was. Offline deltas start again at zero in the new objects.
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
      // Lenient where RebuildFromContent throws: a bad entry is skipped and a missing number
      // becomes 0, so one damaged element does not cost the rest.
      if (!element.is_object()) continue;
      auto r = std::make_shared<Resource>(NumberDef(element, "OfflineDelta", 0.0f));
      r->Name = Util::AsStringDef(element, "Name", "");
      r->sValue_.SetValue(NumberDef(element, "Value", 0.0f));
      list.push_back(std::move(r));
    }
  }
  Instance()->resources = std::move(list);
}

// --- changes not yet confirmed ----------------------------------------------------------------

nlohmann::ordered_json VelmoServer::KeepUntilStored(const char* type, nlohmann::ordered_json data) {
  if (!IsOnline()) return data;  // the offline delta carries it
  data["Id"] = Velmo::Core::Guid::NewGuid().ToString();
  nlohmann::ordered_json kept;
  kept["Id"] = data["Id"];
  kept["type"] = type;
  for (const char* key : {"ResourceName", "Value", "Desc"}) kept[key] = data[key];
  pendingChanges_.push_back(std::move(kept));
  // Runs parallel to pendingChanges_, entry for entry; whatever adds to or removes from one must
  // do the same to the other. The order is raised before use, so later changes get higher numbers.
  pendingChangeOrigins_.emplace_back(connectionSerial_, ++sendOrder_);
  SaveData_needForSave = true;
  return data;
}

// Drops the changes sent on the given connection with a lower order and slides the rest down in
// place. With origins (3,5), (3,6), (3,7) and a call for connection 3, order 7, the first two go
// and (3,7) stays.
void VelmoServer::ConfirmChangesBefore(uint64_t connection, uint64_t order) {
  // Restored changes carry connection 0, so a call with 0 could match them; returning here keeps
  // them pending.
  if (connection == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < pendingChanges_.size(); ++i) {
    const auto [c, o] = pendingChangeOrigins_[i];
    if (c == connection && o < order) continue;
    pendingChanges_[kept] = std::move(pendingChanges_[i]);
    pendingChangeOrigins_[kept++] = pendingChangeOrigins_[i];
  }
  if (kept == pendingChanges_.size()) return;
  pendingChanges_.resize(kept);
  pendingChangeOrigins_.resize(kept);
  SaveData_needForSave = true;
}

void VelmoServer::RestorePendingChanges(const json& saved) {
  pendingChanges_.clear();
  pendingChangeOrigins_.clear();
  if (!saved.is_array()) return;
  for (const auto& c : saved) {
    if (!c.is_object()) continue;
    const auto id = c.find("Id"), type = c.find("type"), name = c.find("ResourceName"), value = c.find("Value");
    if (id == c.end() || !id->is_string() || type == c.end() || !type->is_string() || name == c.end() ||
        !name->is_string() || value == c.end() || !value->is_number())
      continue;
    nlohmann::ordered_json kept;
    kept["Id"] = *id;
    kept["type"] = *type;
    kept["ResourceName"] = *name;
    kept["Value"] = value->get<float>();
    kept["Desc"] = Util::AsStringDef(c, "Desc", "");
    pendingChanges_.push_back(std::move(kept));
    pendingChangeOrigins_.emplace_back(0, 0);  // from an earlier run: only a login confirms it
  }
}

}  // namespace backend
