// The clan's state, its pushes, its raw packets with the end-of-frame client-tree sync, and
// its requests.
#include "social/velmo_server_clan.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "social/detail/json_read.h"

namespace backend {

using nlohmann::json;
using nlohmann::ordered_json;
using social::detail::Find;
using social::detail::Number;
using social::detail::Text;
using social::detail::Tree;
using Velmo::Data::FlexData;
using Clan = VelmoServer::Clan;

namespace {

// Everything the clan keeps between calls sits in this one struct, reached through St(). The
// accessors of Clan hand out references into it, InitData rebuilds it, and the pushes edit it
// piece by piece.
struct ClanState {
  bool exist = false;
  std::string name, clanId, uniqueId;
  VelmoServer::ClanType clanType = VelmoServer::ClanType::Public;
  Velmo::Core::DateTime banTime, createDateTime;
  double minResource = 0, totalResource = 0;
  FlexData::Ptr avatar = FlexData::New(), profile = FlexData::New(), client = FlexData::New();
  // Collects the local writes to client that have not been sent yet. SyncClientData sends its
  // content as the diff and then clears it.
  FlexData::Ptr clientChanges = FlexData::New();
  // True from the first local write of a frame until SyncClientData resumes, so that a frame's
  // writes share one routine.
  bool clientSyncing = false;
  bool mergingPush = false;  // a pushed diff is being merged: not ours to send back
  // Belongs to the OnChange of the tree now in client; 0 means there is no subscription.
  engine::SubscriptionId clientSubscription = 0;
  // messages holds the lines given by InitData and by "NewMessage" pushes, while cached holds
  // those GetMessage had to fetch. Updates and removals look in both.
  std::vector<Clan::MessagePtr> messages, cached;
  std::vector<Clan::MemberPtr> members;

  VelmoServer::EVENT onSetClan, onUnsetClan, onChangeBanTime, onChangeClanInfo;
  Clan::MessageEvent onEditMessage, onRemovedMessage, onAddMessage;
  Clan::TypingEvent onIsTyping;
  Clan::MemberEvent onUpdateUser, onRemovedUser, onAddUser;
};

ClanState& St() { return engine::State<ClanState>(); }

// The reply's "Data" object, the record every status request reads.
const json& DataOf(const VelmoServer::ResponseClass& r) {
  // The returned reference points into r.result, so it may be used only while the response is
  // alive. A reply without a "Data" object throws here, and the request's callback is then not
  // called.
  const json* data = Find(r.result, "Data");
  if (!data || !data->is_object()) throw std::invalid_argument("the clan reply has no Data object");
  return *data;
}

// A null tree goes out as {}, so the requests below can take optional trees without checking them.
json TreeJson(const FlexData::Ptr& tree) { return tree ? tree->ToJObject() : json::object(); }

// Builds the reply handler for requests whose record is read from "Data"; Record is deduced from
// the callback's parameter type. Without a callback the handler stays empty, so the reply is not
// parsed and DataOf cannot throw.
template <class Record>
VelmoServer::ResponseCallback StatusReply(std::function<void(const Record&)> callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](const VelmoServer::ResponseClass& r) { callback(Record::Parse(DataOf(r))); };
}

// Unlike StatusReply, this parses the whole result and not its "Data" object, because the match
// fields lie at the top level of the reply.
VelmoServer::ResponseCallback MatchReply(std::function<void(const VelmoServer::MatchResult&)> callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](const VelmoServer::ResponseClass& r) {
    callback(VelmoServer::MatchResult::Parse(r.result));
  };
}

// Sends the gathered client changes as one packet. It waits for the end of the frame first, so
// writes made after the one that started it still get into the same diff.
engine::Routine SyncClientData() {
  co_await engine::EndOfFrame();
  ClanState& s = St();
  // Reset before the early return below; otherwise an empty change tree would leave the flag set
  // and later writes would not start a sync.
  s.clientSyncing = false;
  // The change tree can be empty here when InitData replaced it after the routine was started.
  if (s.clientChanges->GetProperties().empty()) co_return;
  Clan::SendRawClanPacket("FlexData.Update", {{"DomainName", "Client"}, {"Diff", s.clientChanges->ToJObject()}});
  // Cleared only after ToJObject has copied the changes into the packet. In the other order the
  // diff would go out empty.
  s.clientChanges->Clear();
}

// Runs on each change of the client tree. With three local writes in one frame, the first starts
// the routine and the other two return at the check, yet all three are in the change tree when the
// routine reads it. Changes made while a push is merged start nothing.
void OnClientChanged() {
  ClanState& s = St();
  if (s.clientSyncing || s.mergingPush) return;
  s.clientSyncing = true;
  VelmoServer::Instance()->StartRoutine(SyncClientData(), "ClanClientSync");
}

// Looks through the live messages first and then the fetched ones; the first match wins, and null
// means the id is in neither list.
Clan::MessagePtr HeldMessage(const std::string& id) {
  for (const auto& m : St().messages)
    if (m->Id == id) return m;
  for (const auto& m : St().cached)
    if (m->Id == id) return m;
  return nullptr;
}

Clan::MemberPtr HeldMember(const std::string& accountId) {
  for (const auto& m : St().members)
    if (m->AccountId == accountId) return m;
  return nullptr;
}

}  // namespace

// These accessors return references to the live state. Writing through them changes the clan as
// kept here but raises no event and sends nothing, except for writes inside the client tree.
bool& Clan::Exist() { return St().exist; }
std::string& Clan::Name() { return St().name; }
std::string& Clan::ClanId() { return St().clanId; }
std::string& Clan::UniqueId() { return St().uniqueId; }
VelmoServer::ClanType& Clan::clanType() { return St().clanType; }
Velmo::Core::DateTime& Clan::BanTime() { return St().banTime; }
Velmo::Core::DateTime& Clan::CreateDateTime() { return St().createDateTime; }
double& Clan::MinClanResourceValue() { return St().minResource; }
double& Clan::TotalResourceValue() { return St().totalResource; }
FlexData::Ptr& Clan::AvatarFlexData() { return St().avatar; }
FlexData::Ptr& Clan::ProfileFlexData() { return St().profile; }
// Write into this tree and do not put another pointer in its place: the change tree and the
// OnChange subscription are tied to the tree InitData installed. InitData makes a new tree each
// time, so a pointer kept from before it no longer leads to the current clan's data.
FlexData::Ptr& Clan::ClientFlexData() { return St().client; }
std::vector<Clan::MessagePtr>& Clan::Messages() { return St().messages; }
std::vector<Clan::MessagePtr>& Clan::CachedMessages() { return St().cached; }
std::vector<Clan::MemberPtr>& Clan::Members() { return St().members; }

// Finds the record by the logged-in account's id, not by access level, so the result may be a
// plain member. It is null without a clan and also when the account is not in the member list.
Clan::MemberPtr Clan::OwnerMemeber() {
  if (!Exist()) return nullptr;
  return HeldMember(VelmoServer::AccountId());
}

VelmoServer::EVENT& Clan::OnSetClan() { return St().onSetClan; }
VelmoServer::EVENT& Clan::OnUnsetClan() { return St().onUnsetClan; }
VelmoServer::EVENT& Clan::OnChangeBanTime() { return St().onChangeBanTime; }
Clan::MessageEvent& Clan::OnEditMessage() { return St().onEditMessage; }
Clan::MessageEvent& Clan::OnRemovedMessage() { return St().onRemovedMessage; }
Clan::MessageEvent& Clan::OnAddMessage() { return St().onAddMessage; }
Clan::TypingEvent& Clan::OnIsTyping() { return St().onIsTyping; }
Clan::MemberEvent& Clan::OnUpdateUser() { return St().onUpdateUser; }
Clan::MemberEvent& Clan::OnRemovedUser() { return St().onRemovedUser; }
Clan::MemberEvent& Clan::OnAddUser() { return St().onAddUser; }
VelmoServer::EVENT& Clan::OnChangeClanInfo() { return St().onChangeClanInfo; }

// --- initialisation and pushes -----------------------------------------------------------------

void Clan::InitData(bool exist, const json* data) {
  ClanState& s = St();
  // Read the whole clan before replacing anything.
  std::vector<MemberPtr> members;
  // Filled as locals and moved into the state further down, so a record that throws while being
  // parsed leaves the current clan as it was.
  std::vector<MessagePtr> messages;
  json client = json::object();
  // Decides between the two outcomes: true installs a clan, false with exist unset clears the
  // current one. In the second case data is not read and may be null.
  const bool withClan = exist && data && data->is_object();
  // A clan that is announced but has no object is not treated as an unset; the present state stays
  // untouched and no event is raised.
  if (exist && !withClan) {
    engine::Log::Warning("Clan.Set without a clan object: ignored");
    return;
  }
  if (withClan) {
    for (const auto& m : social::detail::Array(*data, "Users")) members.push_back(MemeberInClan::Parse(m));
    for (const auto& m : social::detail::Array(*data, "Messages")) messages.push_back(MessageInClan::Parse(m));
    if (const json* c = Find(*data, "ClientFlexData"); c && c->is_object()) client = *c;
  }

  // Must come before client is replaced, since the subscription id is only meaningful on the tree
  // it was taken from.
  if (s.clientSubscription) s.client->OnChange.Unsubscribe(s.clientSubscription);
  s.clientSubscription = 0;
  s.messages.clear();
  s.members.clear();
  s.cached.clear();
  // A fresh change tree drops writes that were not sent yet, so the previous clan's diff is not
  // sent for the next one.
  s.clientChanges = FlexData::New();
  s.client = FlexData::New();
  s.exist = withClan;
  // Lets the first write to the new tree start its own sync, even if a routine from before this
  // call has not resumed yet.
  s.clientSyncing = false;
  if (!withClan) {
    if (s.onUnsetClan.HasSubscribers()) s.onUnsetClan.Raise();
    return;
  }
  SetInfo(*data);
  s.members = std::move(members);
  s.messages = std::move(messages);
  // A clan sent without its client tree still gets a change tree, so local writes reach the server.
  s.client = FlexData::Pars(client, s.clientChanges);
  // Subscribed only after the tree has been filled from the server's data, so that loading it does
  // not count as a local write.
  s.clientSubscription = s.client->OnChange.Subscribe(
      [](const std::string&, const std::optional<std::string>&, FlexData&) { OnClientChanged(); });
  // Raised last, so a handler already sees the info, members, messages and client tree of the new
  // clan.
  if (s.onSetClan.HasSubscribers()) s.onSetClan.Raise();
}

// Applies only the keys that are present: {"Name": "A"} changes the name and leaves the rest
// alone. That is why both a full clan object and a partial "Clan.UpdateInfo" push can go through
// it. It raises no event; the callers do that once they are finished.
void Clan::SetInfo(const json& data) {
  ClanState& s = St();
  if (Find(data, "Name")) s.name = Text(data, "Name");
  if (Find(data, "ClanId")) s.clanId = Text(data, "ClanId");
  if (Find(data, "UniqueId")) s.uniqueId = Text(data, "UniqueId");
  if (Find(data, "ClanType")) s.clanType = static_cast<ClanType>(social::detail::Int(data, "ClanType", 0));
  // The tree is replaced as a whole and not merged, so a pointer taken earlier keeps showing the
  // old avatar. The profile below works the same way.
  if (Find(data, "AvatarFlexData")) s.avatar = Tree(data, "AvatarFlexData");
  if (Find(data, "ProfileFlexData")) s.profile = Tree(data, "ProfileFlexData");
  // The current total is passed as the default, so a value that cannot be read as a number leaves
  // it unchanged.
  if (Find(data, "TotalResourceValue")) s.totalResource = Number(data, "TotalResourceValue", s.totalResource);
  if (Find(data, "MinClanResourceValue")) s.minResource = Number(data, "MinClanResourceValue", s.minResource);
  if (Find(data, "BanTime")) s.banTime = social::detail::Date(data, "BanTime");
  if (Find(data, "CreateDateTime")) s.createDateTime = social::detail::Date(data, "CreateDateTime");
}

// Applies one server push to the state. Each branch changes the state first and raises its event
// afterwards, so handlers read the new values. A push about a message or member that is not held
// is dropped silently, while an unknown type is logged.
void Clan::OnRecivedRawPacket(const std::string& type, const json& data) {
  ClanState& s = St();
  // Without a clan there is nothing to apply a push to, so one arriving before InitData has set a
  // clan or after it has unset one is dropped.
  if (!s.exist) return;
  if (!data.is_object()) {
    engine::Log::Warning("Clan push \"" + type + "\" without a data object: ignored");
    return;
  }
  if (type == "NewMessage") {
    auto message = MessageInClan::Parse(data);
    s.messages.push_back(message);
    if (s.onAddMessage.HasSubscribers()) s.onAddMessage.Raise(message);
  } else if (type == "UpdateMessage") {
    // The push is parsed into a temporary and copied into the held object instead of replacing it.
    // Code that keeps the MessagePtr, or has subscribed to the message's own events, therefore
    // stays connected.
    const auto pushed = MessageInClan::Parse(data);
    const auto held = HeldMessage(pushed->Id);
    if (!held) return;
    held->CopyFrom(*pushed);
    // Subscribers of this one message are told first, those of the clan-wide edit event second.
    held->_OnUpdate();
    if (s.onEditMessage.HasSubscribers()) s.onEditMessage.Raise(held);
  } else if (type == "RemoveMessage") {
    // held shares ownership, which keeps the message alive after both lists have let go of it.
    // _OnRemove needs that, because it calls shared_from_this().
    const auto held = HeldMessage(Text(data, "MessageId"));
    if (!held) return;
    // std::erase compares pointers here, not ids, and does nothing in the list that does not
    // contain the message.
    std::erase(s.messages, held);
    std::erase(s.cached, held);
    held->_OnRemove();
  } else if (type == "IsTyping") {
    // A typing notice is only passed on to subscribers; nothing about it is stored.
    if (s.onIsTyping.HasSubscribers()) s.onIsTyping.Raise(Text(data, "FromUser"), Text(data, "Nickname"));
  } else if (type == "User.Add") {
    auto member = MemeberInClan::Parse(data);
    s.members.push_back(member);
    if (s.onAddUser.HasSubscribers()) s.onAddUser.Raise(member);
  } else if (type == "User.Left") {
    // The local pointer keeps the record alive after the erase, so handlers can still read who
    // left. The member's messages stay in the list.
    const auto held = HeldMember(Text(data, "AccountId"));
    if (!held) return;
    std::erase(s.members, held);
    if (s.onRemovedUser.HasSubscribers()) s.onRemovedUser.Raise(held);
  } else if (type == "User.Update") {
    const auto pushed = MemeberInClan::Parse(data);
    const auto held = HeldMember(pushed->AccountId);
    if (!held) return;
    // Only these three fields are taken from the push; the avatar and the online and in-game flags
    // of the held record stay as they were. Resource is replaced as a whole, so a name missing
    // from the push is gone afterwards.
    held->Access = pushed->Access;
    held->Nickname = pushed->Nickname;
    held->Resource = pushed->Resource;
    if (s.onUpdateUser.HasSubscribers()) s.onUpdateUser.Raise(held);
  } else if (type == "FlexData.Update") {
    const json* diff = Find(data, "Diff");
    // Only the "Client" domain is merged; a diff for another domain is left without a log line.
    if (Text(data, "DomainName") != "Client") return;
    if (!diff || !diff->is_object()) {
      engine::Log::Warning("Clan push \"FlexData.Update\" without a diff object: ignored");
      return;
    }
    // Merging changes the client tree, and its OnChange handler cannot tell a pushed change from a
    // local one. The flag makes OnClientChanged return, so the server's own diff does not start a
    // sync back. It has to be lowered right after the merge, or local writes would no longer be
    // sent.
    s.mergingPush = true;
    const auto merged = s.client->Combine(*diff, false, false);
    s.mergingPush = false;
    if (!merged) engine::Log::Warning("Clan client data not merged: " + merged.ErrorMessage);
  } else if (type == "Clan.UpdateTotalResource") {
    // A push without "Value" changes nothing, so it does not raise the info event either.
    if (!Find(data, "Value")) return;
    s.totalResource = Number(data, "Value", s.totalResource);
    if (s.onChangeClanInfo.HasSubscribers()) s.onChangeClanInfo.Raise();
  } else if (type == "Clan.UpdateInfo") {
    SetInfo(data);
    // Raised for each such push, even when the values sent equal the ones already held.
    if (s.onChangeClanInfo.HasSubscribers()) s.onChangeClanInfo.Raise();
  } else if (type == "SetBanTime") {
    s.banTime = social::detail::Date(data, "DateTime");
    if (s.onChangeBanTime.HasSubscribers()) s.onChangeBanTime.Raise();
  } else {
    engine::Log::Warning("Clan push of unknown type \"" + type + "\": ignored");
  }
}

// --- raw packets -------------------------------------------------------------------------------

void Clan::SendRawClanPacket(const std::string& packetType, const json& data) {
  // Wraps a packet in two layers with differently spelled keys: "type" outside, "Type" inside. A
  // typing notice becomes {"type":"Clan","Data":{"Type":"IsTyping","Data":{}}}. ordered_json keeps
  // the keys in the order they are added here.
  ordered_json inner;
  inner["Type"] = packetType;
  // Data that is not an object, such as null, is sent as {}.
  inner["Data"] = data.is_object() ? data : json::object();
  ordered_json envelope;
  envelope["type"] = "Clan";
  envelope["Data"] = std::move(inner);
  VelmoServer::Send(envelope.dump(), true, false);
}

// The short forms end in the three-argument one, with an empty type and a null tree filling the
// gaps.
void Clan::SendClanMessage(const std::string& message) { SendClanMessage("", message, nullptr); }
void Clan::SendClanMessage(const std::string& type, const std::string& message) {
  SendClanMessage(type, message, nullptr);
}
// Nothing is added to Messages() here; a line sent this way enters the list only when a
// "NewMessage" push brings it.
void Clan::SendClanMessage(const std::string& type, const std::string& message, FlexData::Ptr tree) {
  ordered_json data;
  data["Type"] = type;
  data["Message"] = message;
  data["FlexData"] = TreeJson(tree);
  // Converting to plain json sorts the keys, so inside the packet they go out as FlexData,
  // Message, Type and not in the order written above.
  SendRawClanPacket("NewMessage", json(data));
}
void Clan::SendIsTyping() { SendRawClanPacket("IsTyping"); }

// --- requests ----------------------------------------------------------------------------------

void Clan::CreateClan(const std::string& name, ClanType type, FlexData::Ptr avatar, FlexData::Ptr profile,
                      double minResource, std::function<void(const CreateClassResult&)> callback,
                      engine::Object* caller) {
  // The reply only gives the caller a status and a clan id. Exist() and the other state change
  // when InitData is called with the new clan, so the callback should not count on them.
  ordered_json input;
  input["Name"] = name;
  input["ClanType"] = static_cast<int32_t>(type);
  input["AvatarFlexData"] = TreeJson(avatar);
  input["ProfileFlexData"] = TreeJson(profile);
  input["MinClanResourceValue"] = minResource;
  VelmoServer::Request("Clan.CreateClan", std::move(input), StatusReply(std::move(callback)), caller);
}

void Clan::Search(const std::string& searchText, ClanSearchType type, double minResource, double maxResource,
                  const std::string& country, const std::string& city, int32_t page, int32_t perPage,
                  std::function<void(const SearchResult&)> callback, engine::Object* caller) {
  // Filters and paging are passed on as given, without range checks. The rows reach only the
  // callback and are not kept.
  ordered_json input;
  input["SearchText"] = searchText;
  input["ClanSearchType"] = static_cast<int32_t>(type);
  input["MinResource"] = minResource;
  input["MaxResource"] = maxResource;
  input["Country"] = country;
  input["City"] = city;
  input["Page"] = page;
  input["PerPage"] = perPage;
  VelmoServer::Request("Clan.Search", std::move(input), StatusReply(std::move(callback)), caller);
}

void Clan::ClanDetails(const std::string& clanId, std::function<void(const DetailsResult&)> callback,
                       engine::Object* caller) {
  VelmoServer::Request("Clan.ClanDetails", ordered_json{{"ClanId", clanId}}, StatusReply(std::move(callback)), caller);
}

void Clan::JoinToClan(const std::string& clanId, std::function<void(const JoinResult&)> callback,
                      engine::Object* caller) {
  // A successful status does not set the clan here; that is done by InitData, so Exist() can still
  // be false inside the callback.
  VelmoServer::Request("Clan.Join", ordered_json{{"ClanId", clanId}}, StatusReply(std::move(callback)), caller);
}

void Clan::LeaveClan(std::function<void(const LeftResult&)> callback, engine::Object* caller) {
  // Likewise the reply does not clear the clan; Exist() stays true until InitData is called
  // without one.
  VelmoServer::Request("Clan.Leave", ordered_json::object(), StatusReply(std::move(callback)), caller);
}

void Clan::RemoveMemeber(const std::string& accountId, std::function<void(const RemoveResult&)> callback,
                         engine::Object* caller) {
  // The member stays in Members() until a "User.Left" push for that account arrives.
  VelmoServer::Request("Clan.RemoveMember", ordered_json{{"TargetAccountId", accountId}},
                       StatusReply(std::move(callback)), caller);
}

void Clan::ChangeSetting(const std::string& name, FlexData::Ptr avatar, FlexData::Ptr profile, int32_t clanType,
                         int32_t minResource, std::function<void(const ChangeSettingResult&)> callback,
                         engine::Object* caller) {
  // All five settings are sent on each call, and none can be marked as unchanged: a null tree goes
  // out as {} and an empty name as "".
  ordered_json input;
  input["Name"] = name;
  input["AvatarFlexData"] = TreeJson(avatar);
  input["ProfileFlexData"] = TreeJson(profile);
  input["ClanType"] = clanType;
  input["MinClanResourceValue"] = minResource;
  VelmoServer::Request("Clan.ChangeSetting", std::move(input), StatusReply(std::move(callback)), caller);
}

void Clan::ChangeMemberAccess(const std::string& accountId, AccessMode access,
                              std::function<void(const ChangeAccessResult&)> callback, engine::Object* caller) {
  ordered_json input;
  input["TargetAccountId"] = accountId;
  // The access level travels as its number, so Admin is sent as 1. The held member's Access
  // changes with a "User.Update" push, not with this reply.
  input["Access"] = static_cast<int32_t>(access);
  VelmoServer::Request("Clan.ChangeMemberAccess", std::move(input), StatusReply(std::move(callback)), caller);
}

void Clan::AddToBlocklist(const std::string& accountId, std::function<void(const AddOrRemoveBlockListResult&)> callback,
                          engine::Object* caller) {
  // The blocklist is not part of the state kept here; it can be read from the BlockUsers of a
  // ClanDetails reply.
  VelmoServer::Request("Clan.AddToBlocklist", ordered_json{{"TargetAccountId", accountId}},
                       StatusReply(std::move(callback)), caller);
}

void Clan::RemoveFromBlocklist(const std::string& accountId,
                               std::function<void(const AddOrRemoveBlockListResult&)> callback,
                               engine::Object* caller) {
  VelmoServer::Request("Clan.RemoveFromBlocklist", ordered_json{{"TargetAccountId", accountId}},
                       StatusReply(std::move(callback)), caller);
}

void Clan::MatchMakeRequest(const std::string& matchName, FlexData::Ptr input,
                            std::function<void(const MatchResult&)> callback, engine::Object* caller) {
  // The short form sends an empty type, and its null message tree becomes {} in "MessageFlexData".
  MatchMakeRequest(matchName, std::move(input), "", nullptr, std::move(callback), caller);
}

void Clan::MatchMakeRequest(const std::string& matchName, FlexData::Ptr input, const std::string& type,
                            FlexData::Ptr messageData, std::function<void(const MatchResult&)> callback,
                            engine::Object* caller) {
  ordered_json body;
  body["MatchName"] = matchName;
  body["MatchInputFlexData"] = TreeJson(input);
  body["MessageFlexData"] = TreeJson(messageData);
  body["Type"] = type;
  VelmoServer::Request("Clan.CreateMatchRequest", std::move(body), MatchReply(std::move(callback)), caller);
}

void Clan::AcceptRequestMatch(const std::string& messageId, FlexData::Ptr input,
                              std::function<void(const MatchResult&)> callback, engine::Object* caller) {
  ordered_json body;
  body["MessageId"] = messageId;
  body["MatchInputFlexData"] = TreeJson(input);
  VelmoServer::Request("Clan.AcceptMatchRequest", std::move(body), MatchReply(std::move(callback)), caller);
}

void Clan::CancelRequestMatch(std::function<void(const CancelledMatchResult&)> callback, engine::Object* caller) {
  // Does by hand what StatusReply does: the record is read from "Data", and without a callback the
  // handler stays empty.
  VelmoServer::ResponseCallback onReply;
  if (callback)
    onReply = [callback = std::move(callback)](const ResponseClass& r) {
      callback(CancelledMatchResult::Parse(DataOf(r)));
    };
  VelmoServer::Request("Clan.CancelMatchRequest", ordered_json::object(), std::move(onReply), caller);
}

void Clan::GetMessage(const std::string& messageId, std::function<void(const MessagePtr&)> callback) {
  // A held message is answered inside this call, before GetMessage returns, while a fetched one is
  // answered later. Callers must cope with both.
  for (const auto& m : Messages())
    if (m->Id == messageId) {
      if (callback) callback(m);
      return;
    }
  for (const auto& m : CachedMessages())
    if (m->Id == messageId) {
      if (callback) callback(m);
      return;
    }
  // The key starts with a small letter here, unlike "MessageId" in AcceptRequestMatch.
  VelmoServer::Request("Clan.GetMessage", ordered_json{{"messageId", messageId}},
                       [messageId, callback = std::move(callback)](const ResponseClass& r) {
                         // The cache is searched again because another request for the same id may
                         // have been answered in the meantime. If two calls ask for one message,
                         // the first reply stores it and the second finds that object, so both
                         // callers share it and it is cached once.
                         MessagePtr found;
                         for (const auto& m : CachedMessages())
                           if (m->Id == messageId) {
                             found = m;
                             break;
                           }
                         // A reply without a "Data" object does not throw here as it would in
                         // DataOf; the callback gets null and nothing is cached.
                         if (!found) {
                           const json* data = Find(r.result, "Data");
                           if (data && data->is_object()) {
                             found = MessageInClan::Parse(*data);
                             // Once cached, the message is also reached by later "UpdateMessage"
                             // and "RemoveMessage" pushes through HeldMessage.
                             CachedMessages().push_back(found);
                           }
                         }
                         if (callback) callback(found);
                       });
}

// --- message requests --------------------------------------------------------------------------

void Clan::MessageInClan::Action(const std::string& actionName, FlexData::Ptr data,
                                 std::function<void(FlexData::Ptr)> callback) const {
  ordered_json input;
  input["Id"] = Id;
  input["ActionName"] = actionName;
  input["FlexData"] = TreeJson(data);
  VelmoServer::Request("Clan.ActionMessage", std::move(input),
                       [callback = std::move(callback)](const ResponseClass& r) {
                         if (!callback) return;
                         const json* d = Find(r.result, "Data");
                         // "Result" lies inside "Data", and either may be missing. The callback
                         // then gets null, whereas an empty object still gives a tree, so the two
                         // cases can be told apart.
                         const json* result = d ? Find(*d, "Result") : nullptr;
                         callback(result && result->is_object() ? FlexData::Parse(*result) : nullptr);
                       });
}

void Clan::MessageInClan::Remove(std::function<void()> onDone, engine::Object* caller) const {
  VelmoServer::Request(
      "Clan.RemoveMessage", ordered_json{{"Id", Id}},
      [onDone = std::move(onDone)](const ResponseClass&) {
        if (onDone) onDone();
      },
      caller);
}

void Clan::MessageInClan::Report(const std::string& reason, std::function<void()> onDone,
                                 engine::Object* caller) const {
  VelmoServer::Request(
      "Report.Clan.Message", ordered_json{{"Id", Id}, {"Reason", reason}},
      [onDone = std::move(onDone)](const ResponseClass&) {
        if (onDone) onDone();
      },
      caller);
}

void Clan::DetailsResult::Report(const std::string& reason, std::function<void()> onDone,
                                 engine::Object* caller) const {
  // The id comes from this record, so call it on a result whose ClanId has been filled in.
  VelmoServer::Request(
      "Report.Clan", ordered_json{{"ClanId", ClanId}, {"Reason", reason}},
      [onDone = std::move(onDone)](const ResponseClass&) {
        if (onDone) onDone();
      },
      caller);
}

}  // namespace backend
