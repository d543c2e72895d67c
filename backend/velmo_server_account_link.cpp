/*
 * Sends the account link, phone number and gift code requests and answers lookups in the A/B test
 * list. Each request builds a JSON input, hands it to Request with a reply handler, and that
 * handler turns the reply into a small result. Where a reply changes client state, the handler
 * writes it through reference accessors such as IsConnect() and phoneNumber(), whose storage the
 * login content also fills. State is written before the caller's callback runs, so a callback can
 * already read the new values. FindAccount and Redeem::Use change no state themselves; their
 * results are left to the caller.
 */
#include "backend/velmo_server_account_link.h"

#include <algorithm>

#include "core/util.h"
#include "engine/log.h"
#include "platform/android_bridge.h"

namespace backend {

using nlohmann::json;
using Velmo::Core::Util;

namespace {

// A reply without a "Success" value counts as failed.
bool Succeeded(const VelmoServer::ResponseClass& r) { return Util::AsBoolDef(r.result, "Success", false); }

// The sign-in service's proof of the identity, when the device's sign-in is that identity.
std::string ProofOf(const std::string& email, const std::string& userId) {
  using platform::AndroidBridge;
  // Both fields must match. A field the bridge does not deliver reads as empty text, so the right
  // mail with a different id still yields no proof.
  if (AndroidBridge::GetStaticField("mail").value_or("") != email ||
      AndroidBridge::GetStaticField("id").value_or("") != userId)
    return {};
  return AndroidBridge::GetStaticField("proof").value_or("");
}

}  // namespace

// --- Google Play ----------------------------------------------------------------------------------

void VelmoServer::GooglePlay::SignIn(const std::string& Email, const std::string& UserId,
                                     std::function<void(const Result&)> onResponse) {
  nlohmann::ordered_json input = {{"Email", Email}, {"UserId", UserId}};
  Request(
      "GooglePlay.SignIn", std::move(input),
      [Email, UserId, onResponse = std::move(onResponse)](const ResponseClass& r) {
        Result result{Succeeded(r)};
        // Assigned on failure too: a failed attempt while connected leaves the flag false,
        // although the email and user id stay.
        IsConnect() = result.Success;
        // A failed sign-in keeps the last identity.
        if (result.Success) {
          CurrentEmail() = Email;
          CurrentUserId() = UserId;
        }
        if (onResponse) onResponse(result);
      },
      HasInstance() ? &Instance()->gameObject() : nullptr);
}

// Unlike SignIn, a failed reply changes nothing here: the link still counts as connected and keeps
// its identity. Only a confirmed sign-out clears the flag and both identity values together.
void VelmoServer::GooglePlay::SignOut(std::function<void(const Result&)> onResponse) {
  nlohmann::ordered_json input = {{"Language", LanguageName(language())}};
  Request(
      "GooglePlay.SignOut", std::move(input),
      [onResponse = std::move(onResponse)](const ResponseClass& r) {
        Result result{Succeeded(r)};
        if (result.Success) {
          IsConnect() = false;
          CurrentEmail().reset();
          CurrentUserId().reset();
        }
        if (onResponse) onResponse(result);
      },
      HasInstance() ? &Instance()->gameObject() : nullptr);
}

void VelmoServer::GooglePlay::FindAccount(const std::string& Email, const std::string& UserId,
                                          std::function<void(const AccountInfo&)> onResponse) {
  // The backend restores an account only with the sign-in service's proof of the identity.
  nlohmann::ordered_json input = {{"Email", Email}, {"UserId", UserId}};
  // The request goes out even without a proof; the "Proof" key is then absent rather than empty.
  if (std::string proof = ProofOf(Email, UserId); !proof.empty()) input["Proof"] = std::move(proof);
  Request(
      "GooglePlay.FindAccount", std::move(input),
      [onResponse = std::move(onResponse)](const ResponseClass& r) {
        const AccountInfo info = AccountInfo::Parse(r.result);
        if (onResponse) onResponse(info);
      },
      HasInstance() ? &Instance()->gameObject() : nullptr);
}

// When "Exist" is false or missing, the result keeps its defaults: an empty token and a blank
// profile, so callers can read Profile without a null check.
VelmoServer::GooglePlay::AccountInfo VelmoServer::GooglePlay::AccountInfo::Parse(const json& result) {
  AccountInfo info;
  info.Exist = Util::AsBoolDef(result, "Exist", false);
  if (!info.Exist) return info;
  info.LoginToken = Util::AsStringDef(result, "LoginToken", "");
  // The contains test has to come first, because operator[] on a const json must not be used with
  // a missing key. A missing profile becomes an empty object, which Pars then reads.
  const json profile = result.is_object() && result.contains("ProfileData") ? result["ProfileData"] : json::object();
  info.Profile = AccountProfile::Pars(profile);
  // Owner is taken from the reply's own "Owner" value, after Pars has built the profile object
  // that receives it.
  info.Profile->Owner = Util::AsBoolDef(profile, "Owner", false);
  return info;
}

void VelmoServer::GooglePlay::AccountInfo::Login() const {
  if (!Exist) {
    engine::Log::Error("Account not exist !");
    return;
  }
  // The token must be stored before the disconnect, since the login that follows is meant to use
  // it.
  SetLoginToken(LoginToken);
  Disconnect(false);
}

// --- phone number ---------------------------------------------------------------------------------

VelmoServer::PhoneNumber::Result VelmoServer::PhoneNumber::Result::Parse(const json& result) {
  // Starts from Status::Error; the error text is copied whatever the status, and is empty when the
  // reply has none.
  Result r;
  r.status = Util::AsBoolDef(result, "Success", false) ? Status::Successful : Status::Error;
  r.Error = Util::AsStringDef(result, "Error", "");
  return r;
}

namespace {

// Shared path of the four phone requests. onSuccess holds the state change and runs only on a
// successful reply, before onResult, which runs on failure as well. Either may be empty.
void PhoneRequest(const char* name, nlohmann::ordered_json input, std::function<void()> onSuccess,
                  VelmoServer::PhoneNumber::OnResult onResult, engine::Object* target) {
  VelmoServer::Request(
      name, std::move(input),
      [onSuccess = std::move(onSuccess), onResult = std::move(onResult)](const VelmoServer::ResponseClass& r) {
        const auto result = VelmoServer::PhoneNumber::Result::Parse(r.result);
        if (result.status == VelmoServer::PhoneNumber::Status::Successful && onSuccess) onSuccess();
        if (onResult) onResult(result);
      },
      target);
}

}  // namespace

void VelmoServer::PhoneNumber::SetPhoneNumber(const std::string& number, OnResult onResult, engine::Object* Target) {
  PhoneRequest(
      "PhoneNumber.SetPhoneNumber", {{"phoneNumber", number}},
      [number] {
        // A new number starts unverified, even if the previous one was verified; SetVerifyCode
        // sets the flag again. The number is captured by value because the reply arrives after the
        // caller's string may be gone.
        phoneNumber() = number;
        isVerifyPhoneNumber() = false;
      },
      std::move(onResult), Target);
}

void VelmoServer::PhoneNumber::RequestVerifyCode(OnResult onResult, engine::Object* Target) {
  // Asking for a code changes no local state, hence the empty onSuccess.
  PhoneRequest("PhoneNumber.VerifyRequestCode", nlohmann::ordered_json::object(), {}, std::move(onResult), Target);
}

void VelmoServer::PhoneNumber::SetVerifyCode(const std::string& code, OnResult onResult, engine::Object* Target) {
  PhoneRequest(
      "PhoneNumber.SetVerifyCode", {{"code", code}}, [] { isVerifyPhoneNumber() = true; }, std::move(onResult), Target);
}

void VelmoServer::PhoneNumber::RemovePhoneNumber(OnResult onResult, engine::Object* Target) {
  PhoneRequest(
      "PhoneNumber.RemovePhoneNumber", nlohmann::ordered_json::object(),
      [] {
        phoneNumber().reset();
        isVerifyPhoneNumber() = false;
      },
      std::move(onResult), Target);
}

// --- gift codes -----------------------------------------------------------------------------------

VelmoServer::Redeem::Result VelmoServer::Redeem::Result::Parse(const json& result) {
  // Reads two reply forms: a "Status" of "Success" with the granted tree, or an "Error" that is
  // either a status name or its number as text. Anything unrecognised ends as Faild.
  Result r;
  if (Util::AsStringDef(result, "Status", "") == "Success") {
    r.Status = Redeem::Status::Success;
    const json granted = result.is_object() && result.contains("FlexData") ? result["FlexData"] : json();
    // The grant may come as JSON text or as an object. A missing value or one of another type
    // gives a tree parsed from an empty object, so only malformed text is left for Parse to deal
    // with.
    r.FlexData = granted.is_string() ? Velmo::Data::FlexData::Parse(granted.get<std::string>())
                                     : Velmo::Data::FlexData::Parse(granted.is_object() ? granted : json::object());
    return r;
  }
  // The order must match the values of Redeem::Status, since the index is cast to the enum:
  // "Finished" is at index 2 and becomes Status::Finished.
  static const char* names[] = {"Success", "UnValid", "Finished", "ExpiredTime", "Faild"};
  const std::string error = Util::AsStringDef(result, "Error", "");
  r.Status = Redeem::Status::Faild;
  for (int i = 0; i < 5; ++i)
    if (error == names[i]) r.Status = static_cast<Redeem::Status>(i);
  // Under ten digits keeps std::stoi within int: the largest text accepted, "999999999", is below
  // 2147483647. The digit check rules out signs and spaces, so stoi cannot throw here. "3" becomes
  // ExpiredTime, while "7" is out of range and leaves Faild.
  if (!error.empty() && error.size() < 10 &&
      std::all_of(error.begin(), error.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int v = std::stoi(error);
    if (v >= 0 && v <= 4) r.Status = static_cast<Redeem::Status>(v);
  }
  return r;
}

void VelmoServer::Redeem::Use(const std::string& Code, std::function<void(const Result&)> OnResponse, engine::Object*) {
  nlohmann::ordered_json input = {{"Code", Code}};
  Request("Redeem.Use", std::move(input), [OnResponse = std::move(OnResponse)](const ResponseClass& r) {
    const Result result = Result::Parse(r.result);
    if (OnResponse) OnResponse(result);
  });
}

// --- A/B tests ------------------------------------------------------------------------------------

bool VelmoServer::ABTesting::Exist(const std::string& Name) {
  return std::any_of(abTestingItems().begin(), abTestingItems().end(), [&](const Item& i) { return i.Name == Name; });
}

// Tests whose group name was not recognised are stored with GroupType::None, so asking for None
// finds those.
bool VelmoServer::ABTesting::Exist(const std::string& Name, GroupType groupType) {
  return std::any_of(abTestingItems().begin(), abTestingItems().end(),
                     [&](const Item& i) { return i.Name == Name && i.Group == groupType; });
}

}  // namespace backend
