#pragma once
// A reader of multipart/form-data bodies: the named parts of a form, in order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvask::server::detail {

struct FormPart {
  std::string name;                     // from Content-Disposition
  std::optional<std::string> filename;  // present for file fields
  std::string contentType;
  std::string body;
};

// The boundary of a "multipart/form-data; boundary=..." content type (quoted or not); none
// when the type is another or names no boundary.
std::optional<std::string> FormBoundary(std::string_view contentType);

// The parts of the body, or none when it is not a well-formed form with that boundary (a
// missing closing delimiter, a part without a name, headers without their blank line...).
std::optional<std::vector<FormPart>> ParseForm(std::string_view body, std::string_view boundary);

}  // namespace korvask::server::detail
