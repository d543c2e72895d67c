// The image server's form reader: a content type on the first line, the body after it.
#include <string_view>

#include "fuzz_support.h"
#include "server/detail/multipart_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  if (cut == std::string_view::npos) return 0;
  const auto boundary = korvask::server::detail::FormBoundary(text.substr(0, cut));
  if (!boundary) return 0;
  if (const auto parts = korvask::server::detail::ParseForm(text.substr(cut + 1), *boundary))
    for (const auto& p : *parts) (void)p.body.size();
  return 0;
}
