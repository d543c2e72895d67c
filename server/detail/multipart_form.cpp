/*
 * Reads a multipart/form-data body in two steps. FormBoundary takes the boundary out of the
 * request's content type, and ParseForm cuts the body at that boundary into parts with their
 * headers and data. Both use Parameter for the values that follow a semicolon in a header.
 * Malformed input gives none for the whole form, not a partial list, and the returned parts own
 * copies of their text.
 */
#include "server/detail/multipart_form.h"

#include <algorithm>
#include <cctype>

namespace korvask::server::detail {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for a negative char, which bytes above
  // 127 can be.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `key=` among "; "-separated parameters (quotes removed).
std::optional<std::string> Parameter(std::string_view header, std::string_view key) {
  // Each pass takes one parameter. Semicolons inside quotes do not end it, so name="a;b";
  // filename=c gives a;b for name. The key must be passed in lower case, as only the header's side
  // is lowered; the value keeps its case.
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = pos;
    bool quoted = false;
    while (end < header.size() && (quoted || header[end] != ';')) {
      if (header[end] == '"') quoted = !quoted;
      ++end;
    }
    const std::string_view item = Trim(header.substr(pos, end - pos));
    const size_t eq = item.find('=');
    if (eq != std::string_view::npos && Lower(Trim(item.substr(0, eq))) == key) {
      std::string_view value = Trim(item.substr(eq + 1));
      // The size check keeps a lone quote, which is both first and last character, from being cut
      // as a pair.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FormBoundary(std::string_view contentType) {
  const size_t semi = contentType.find(';');
  // Without a semicolon the first substr takes the whole text, and the second test then refuses
  // it, so semi + 1 below is a real position.
  if (Lower(Trim(contentType.substr(0, semi))) != "multipart/form-data" || semi == std::string_view::npos)
    return std::nullopt;
  auto boundary = Parameter(contentType.substr(semi + 1), "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  return boundary;
}

std::optional<std::vector<FormPart>> ParseForm(std::string_view body, std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  const std::string first = "--" + std::string(boundary);
  const std::string delimiter = "\r\n" + first;
  // The body starts with the first delimiter (a preamble before it is allowed).
  size_t pos;
  // At the very start of the body no line break precedes the delimiter, so it is matched without
  // its CRLF; after a preamble the CRLF is required.
  if (body.substr(0, first.size()) == first) {
    pos = first.size();
  } else {
    pos = body.find(delimiter);
    if (pos == std::string_view::npos) return std::nullopt;
    pos += delimiter.size();
  }
  std::vector<FormPart> parts;
  // On each pass pos stands just past a delimiter, at most at the end of the body, so the substr
  // calls cannot throw. Whatever follows the closing "--" is ignored.
  for (;;) {
    // After a delimiter: "--" ends the form, CRLF starts a part.
    if (body.substr(pos, 2) == "--") return parts;
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    FormPart part;
    // A part with no headers at all starts right with the blank line.
    std::string_view headers;
    size_t dataStart;
    if (body.substr(pos, 2) == "\r\n") {
      dataStart = pos + 2;
    } else {
      const size_t headersEnd = body.find("\r\n\r\n", pos);
      if (headersEnd == std::string_view::npos) return std::nullopt;
      headers = body.substr(pos, headersEnd - pos);
      dataStart = headersEnd + 4;
    }
    // The delimiter includes its leading CRLF, so that line break is not part of the data:
    // "\r\n\r\nabc\r\n--b" gives abc.
    const size_t next = body.find(delimiter, dataStart);
    if (next == std::string_view::npos) return std::nullopt;
    size_t line = 0;
    bool haveDisposition = false;
    while (line < headers.size()) {
      size_t end = headers.find("\r\n", line);
      if (end == std::string_view::npos) end = headers.size();
      const std::string_view h = headers.substr(line, end - line);
      const size_t colon = h.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string key = Lower(Trim(h.substr(0, colon)));
      const std::string_view value = Trim(h.substr(colon + 1));
      if (key == "content-disposition") {
        const size_t semi = value.find(';');
        if (Lower(Trim(value.substr(0, semi))) != "form-data" || semi == std::string_view::npos) return std::nullopt;
        auto name = Parameter(value.substr(semi + 1), "name");
        if (!name) return std::nullopt;
        part.name = *name;
        part.filename = Parameter(value.substr(semi + 1), "filename");
        haveDisposition = true;
      } else if (key == "content-type") {
        part.contentType = std::string(value);
      }
      // The last header has no CRLF in this view, so line may pass the end, which stops the loop.
      line = end + 2;
    }
    if (!haveDisposition) return std::nullopt;
    part.body = std::string(body.substr(dataStart, next - dataStart));
    parts.push_back(std::move(part));
    pos = next + delimiter.size();
  }
}

}  // namespace korvask::server::detail
