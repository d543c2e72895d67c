#pragma once
// Modules of the backend client whose state comes with the login content: the store catalogue,
// the phone number, the Google Play account link and the A/B test groups. Their requests belong
// with their screens. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/entity.h"
#include "backend/velmo_server.h"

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
  static inline std::optional<std::vector<Product>> ShopProducts;
  // "StoreProducts": the JSON text of the product array (throws when it is no array).
  static void FillFromContent(const std::string& productsText);
};

struct VelmoServer::PhoneNumber {
  static inline std::optional<std::string> phoneNumber;
  static inline bool isVerifyPhoneNumber = false;
  static void FillFromContent(const nlohmann::json& content);
  static void Reset() {
    phoneNumber.reset();
    isVerifyPhoneNumber = false;
  }
};

struct VelmoServer::GooglePlay {
  static inline bool IsConnect = false;
  static inline std::optional<std::string> CurrentEmail;
  static inline std::optional<std::string> CurrentUserId;
  // "GooglePlay": {"Exist", "Email", "UserId"} (throws when it is no object).
  static void FillFromContent(const nlohmann::json& googlePlay);
  static void Reset() {
    IsConnect = false;
    CurrentEmail.reset();
    CurrentUserId.reset();
  }
};

struct VelmoServer::ABTesting {
  enum class GroupType { A = 0, B = 1, C = 2, D = 3, None = 4 };
  struct Item {
    std::string Name;
    GroupType Group = GroupType::None;
    std::string Dimension;
  };
  static inline std::vector<Item> abTestingItems;
  // "ABTestings": the array of items (throws when it is no array).
  static void FillFromContent(const nlohmann::json& items);
  static GroupType GroupFromName(const std::string& name);
};
