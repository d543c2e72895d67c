#pragma once
// Modules of the backend client whose state comes with the login content: the store catalogue,
// the phone number, the Google Play account link and the A/B test groups. Their requests belong
// with their screens. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "backend/entity.h"
#include "backend/velmo_server.h"

namespace backend {

struct VelmoServer::Market {
  struct Product {
    std::string ProductId;
    double IRR_Price = 0.0;
    double Dullers_Price = 0.0;
    std::vector<Velmo::KeyEntityData> KeyEntitys;
    static Product Parse(const nlohmann::json& obj);
    // The entity named by the first key entry with that key (exact names); none otherwise.
    std::shared_ptr<Velmo::Entity> GetEntity(const std::string& key) const;
  };
  // None before the first login content.
  static std::optional<std::vector<Product>>& ShopProducts();
  // "StoreProducts": the JSON text of the product array (throws when it is no array).
  static void FillFromContent(const std::string& productsText);

  // The player's verified purchases: product id and price in rials.
  struct Purchase {
    std::string sku;
    int32_t priceRials = 0;
  };
  static constexpr size_t kMaxPurchases = 1000;
  static std::vector<Purchase>& Purchases();
  // "Purchases": an array of {"sku", "priceRials"}; anything else, or unreadable entries, is
  // skipped (logged); at most kMaxPurchases are kept.
  static void FillPurchasesFromContent(const nlohmann::json& purchases);
};

struct VelmoServer::PhoneNumber {
  static std::optional<std::string>& phoneNumber();
  static bool& isVerifyPhoneNumber();
  // Requests (velmo_server_account_link.cpp); on success the state follows the reply.
  enum class Status { Successful = 0, Error = 1 };
  struct Result {
    PhoneNumber::Status status = Status::Error;
    std::string Error;
    static Result Parse(const nlohmann::json& result);
  };
  using OnResult = std::function<void(const Result&)>;
  static void SetPhoneNumber(const std::string& phoneNumber, OnResult onResult = {}, engine::Object* Target = nullptr);
  static void RequestVerifyCode(OnResult onResult = {}, engine::Object* Target = nullptr);
  static void SetVerifyCode(const std::string& code, OnResult onResult = {}, engine::Object* Target = nullptr);
  static void RemovePhoneNumber(OnResult onResult = {}, engine::Object* Target = nullptr);
  static void FillFromContent(const nlohmann::json& content);
  static void Reset();
};

struct VelmoServer::GooglePlay {
  // Requests (velmo_server_account_link.cpp).
  struct Result {
    bool Success = false;
  };
  class AccountInfo;  // backend/velmo_server_account_link.h
  static void SignIn(const std::string& Email, const std::string& UserId,
                     std::function<void(const Result&)> onResponse = {});
  static void SignOut(std::function<void(const Result&)> onResponse = {});
  static void FindAccount(const std::string& Email, const std::string& UserId,
                          std::function<void(const AccountInfo&)> onResponse = {});

  static bool& IsConnect();
  static std::optional<std::string>& CurrentEmail();
  static std::optional<std::string>& CurrentUserId();
  // "GooglePlay": {"Exist", "Email", "UserId"} (throws when it is no object).
  static void FillFromContent(const nlohmann::json& googlePlay);
};

struct VelmoServer::ABTesting {
  enum class GroupType { A = 0, B = 1, C = 2, D = 3, None = 4 };
  struct Item {
    std::string Name;
    GroupType Group = GroupType::None;
    std::string Dimension;
  };
  static std::vector<Item>& abTestingItems();
  // "ABTestings": the array of items (throws when it is no array).
  static void FillFromContent(const nlohmann::json& items);
  static GroupType GroupFromName(const std::string& name);
  static bool Exist(const std::string& Name);
  static bool Exist(const std::string& Name, GroupType groupType);
  static std::vector<Item> GetItems() { return abTestingItems(); }
};

}  // namespace backend
