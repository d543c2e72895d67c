// The data tree: a JSON text parsed, then merged into a second tree read from the rest.
#include <string_view>

#include "core/flex_data.h"
#include "core/util.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  const auto first = Velmo::Data::FlexData::Parse(text.substr(0, cut));
  (void)first->ToJObject();
  if (cut == std::string_view::npos) return 0;
  const auto second = Velmo::Data::FlexData::Parse(text.substr(cut + 1));
  first->Combine(*second, true, true);
  (void)first->ToJObject().dump();
  (void)first->Diff();
  // The JSON merge of the helpers, with arrays joined as a union.
  nlohmann::json a = nlohmann::json::parse(text.substr(0, cut), nullptr, false);
  const nlohmann::json b = nlohmann::json::parse(text.substr(cut + 1), nullptr, false);
  if (!a.is_discarded() && !b.is_discarded()) Velmo::Core::Util::CombineJson(a, b);
  return 0;
}
