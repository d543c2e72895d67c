#pragma once
// Picture transfers over the backend client's HTTP exchange: a multipart/form-data POST of
// fields in order, and the limits both transfers run under.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/web_request.h"

namespace Zandrel::detail {

struct FormField {
  std::string name;
  std::vector<uint8_t> data;
  std::optional<std::string> fileName;  // set for a file field
  std::string contentType;              // of a file field
};

// 30 s for the whole exchange, replies up to 16 MiB.
backend::WebRequest::Options PictureLimits();

// Starts the POST at once; poll the request as any other.
std::shared_ptr<backend::WebRequest> PostForm(std::string url, const std::vector<FormField>& fields,
                                              backend::WebRequest::Options options = PictureLimits());

}  // namespace Zandrel::detail
