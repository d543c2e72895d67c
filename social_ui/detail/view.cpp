/*
 * Draws car records on scene widgets and trims text for the social pages. ShowCar and ShowGiftCar
 * skip a missing widget or a record without a name; both build a CarData and set the image from
 * Atolie as the material's main texture. ShowUnlockCar hands its car text to the new pop-up
 * unparsed.
 */
#include "social_ui/detail/view.h"

#include <memory>

#include "engine/json_reader.h"
#include "garage/atolie.h"
#include "garage/car_data.h"
#include "garage/car_logo_name_viewer.h"
#include "garage/car_shop_menu.h"

namespace social_ui::detail {

void ShowCar(engine::Renderer* picture, garage::CarLogoNameViewer* logo, const nlohmann::json& car) {
  if (!car.is_object() || !car.contains("name") || !car["name"].is_string() || car["name"].get_ref<const std::string&>().empty())
    return;
  auto record = std::make_shared<garage::CarData>(car);
  if (picture) picture->material.SetTexture("_MainTex", garage::Atolie::GetImage(record, 200));
  if (logo) logo->SetCarData(*record);
}

void ShowGiftCar(engine::Object* root, const std::string& car, int size) {
  if (!root || car.empty()) return;
  engine::Transform* image = root->transform().Find("image");
  engine::Renderer* picture = image ? image->gameObject().GetComponent<engine::Renderer>() : nullptr;
  if (!picture) return;
  // Length alone decides: a 19-character text is a code name and gets wrapped as a record, a
  // 20-character one is parsed as JSON.
  nlohmann::json record = car.size() < 20 ? nlohmann::json{{"name", car}} : engine::ReadJson(car);
  if (!record.is_object() || !record.contains("name") || !record["name"].is_string()) return;
  picture->material.SetTexture("_MainTex", garage::Atolie::GetImage(std::make_shared<garage::CarData>(record), size));
}

void ShowUnlockCar(const engine::ObjectTemplate& popup, const engine::Object& page, const std::string& car) {
  if (!popup) return;
  engine::Object* o = popup.Instantiate(page.transform().position(), engine::Quat::identity);
  if (auto* view = o ? o->GetComponent<garage::UnlockCarView>() : nullptr) view->SetCarJson(car);
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  // Both positions are inclusive, hence the + 1: " ab " has first 1 and last 2, so two characters
  // are kept.
  return text.substr(first, last - first + 1);
}

bool Blank(const std::string& text) { return Trim(text).empty(); }

}  // namespace social_ui::detail
