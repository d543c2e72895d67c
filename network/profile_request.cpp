/*
 * Flattens a backend account profile into ProfileData and gives typed access to a JSON object of
 * statistics. A ProfileRequest asks the backend while it is being constructed; the answer is
 * turned into a ProfileData, given the requested id and passed to the response action.
 * ProfileDataObject works on its own JSON copy, except that its trophy maximum also consults the
 * logged-in player's resource.
 */
#include "network/profile_request.h"

#include <stdexcept>

#include "backend/velmo_server_account.h"
#include "backend/velmo_server_resource.h"
#include "network/detail/whole_number.h"
#include "engine/json_reader.h"

using backend::VelmoServer;

namespace Zandrel::classes {

using nlohmann::json;
using Velmo::Data::FlexData;

namespace {

int32_t Truncate(float v) { return detail::Truncate<int32_t>(v); }

}  // namespace

ProfileData::ProfileData(const std::shared_ptr<VelmoServer::AccountProfile>& profile) {
  // Without a profile, exist stays false and the header's defaults remain, so callers must test
  // exist before trusting level 1 or trophy 1.
  if (!profile) return;
  exist = true;
  uniqueId = profile->UniqueId;
  nikename = profile->Nickname;
  avatar = (*FlexData::Parse(profile->Avatar))["data"].asString();
  level = Truncate(profile->GetReource("Level", 1));
  experience = Truncate(profile->GetReource("Xp", 0));
  trophy = Truncate(profile->GetReource("Trophy", 1));
  // An empty document stands in for a missing one, so the lookups below need no null check.
  const FlexData::Ptr document = profile->FlexData ? profile->FlexData : FlexData::New();
  FlexData& doc = *document;
  wons = doc["win"].asInt();
  lose = doc["lose"].asInt();
  FlexData& published = doc["PublicObject"];
  for (const std::string& tag : published.GetProperties()) {
    FlexData& group = published[tag];
    for (const std::string& name : group.GetProperties()) {
      auto data = engine::ReadJson(group[name].Data().value_or(""));
      // One unreadable entry abandons the whole profile: the exception leaves the constructor, and
      // in ProfileRequest's callback the response action is then not reached.
      if (data.is_discarded()) throw std::invalid_argument("published object " + tag + "/" + name + " is not JSON");
      publicObjects.emplace_back(tag, name, std::move(data));
    }
  }
}

std::vector<json> ProfileData::GetObjectsByTag(const std::string& tag) const {
  std::vector<json> out;
  for (const auto& o : publicObjects)
    if (o.tag == tag) out.push_back(o.data);
  return out;
}

std::optional<json> ProfileData::GetObjectByName(const std::string& name) const {
  for (const auto& o : publicObjects)
    if (o.name == name) return o.data;
  return std::nullopt;
}

std::shared_ptr<ProfileRequest> ProfileRequest::Make(const std::string& accountId, Response responseAction) {
  return std::make_shared<ProfileRequest>(accountId, std::move(responseAction));
}

ProfileRequest::ProfileRequest(std::string accountId, Response responseAction)
    : accountId_(std::move(accountId)), responseAction_(std::move(responseAction)) {
  VelmoServer::AccountProfile::Get(
      accountId_,
      [id = accountId_, action = responseAction_](const std::shared_ptr<VelmoServer::AccountProfile>& profile) {
        ProfileData data(profile);
        data.userId = id;
        if (action) action(data);
      },
      [] {});
}

void ProfileRequest::onReceived(classes::DataFrame& frame) {
  // The action still runs on this path, but with exist false and userId empty.
  const ProfileData data(engine::ReadJson(frame.GetString("data").value_or("{}")));
  if (responseAction_) responseAction_(data);
}

ProfileDataObject::ProfileDataObject(std::optional<json> object) : allProfileAnalysis(std::move(object)) {
  maxTrophy = GetInteger("maxTrophy", 0);
}

int32_t ProfileDataObject::GetInteger(const std::string& key, int32_t alter) const {
  if (!allProfileAnalysis || !allProfileAnalysis->is_object()) return alter;
  const auto it = allProfileAnalysis->find(key);
  // Only JSON numbers count: the text "12" gives alter, as a missing key does.
  if (it == allProfileAnalysis->end() || !it->is_number()) return alter;
  return it->is_number_integer() ? it->get<int32_t>() : Truncate(it->get<float>());
}

float ProfileDataObject::GetFloat(const std::string& key, float alter) const {
  if (!allProfileAnalysis || !allProfileAnalysis->is_object()) return alter;
  const auto it = allProfileAnalysis->find(key);
  return it == allProfileAnalysis->end() || !it->is_number() ? alter : it->get<float>();
}

void ProfileDataObject::SetInteger(const std::string& key, int32_t value) {
  // Anything that is not an object, an array for instance, is replaced whole, because indexing it
  // by a text key would throw.
  if (!allProfileAnalysis || !allProfileAnalysis->is_object()) allProfileAnalysis = json::object();
  (*allProfileAnalysis)[key] = value;
}

void ProfileDataObject::SetFloat(const std::string& key, float value) {
  if (!allProfileAnalysis || !allProfileAnalysis->is_object()) allProfileAnalysis = json::object();
  (*allProfileAnalysis)[key] = value;
}

// Built from the field, not from the JSON object, so keys set through SetInteger or SetFloat are
// left out.
json ProfileDataObject::GetJson() const { return {{"maxTrophy", maxTrophy}}; }

void ProfileDataObject::SetMaxTrophy(int32_t t) {
  maxTrophy = t;
  SetInteger("maxTrophy", t);
}

// Refreshes the field that GetJson writes but not the stored object: with 300 stored and 450 owned
// it returns 450, while the object keeps 300 until SetMaxTrophy.
int32_t ProfileDataObject::GetMaxTrophy() {
  maxTrophy = GetInteger("maxTrophy", 0);
  const int32_t own = Truncate(VelmoServer::Resource::Get("Trophy", 0));
  if (own > maxTrophy) maxTrophy = own;
  return maxTrophy;
}

}  // namespace Zandrel::classes
