#include "network/detail/form_post.h"

#include <random>

#include "engine/hex.h"

using backend::WebRequest;

namespace Zandrel::detail {
namespace {

std::string Boundary() {
  std::mt19937_64 g{std::random_device{}()};
  std::string s = "----korvask";
  engine::hex::AppendRandomDigits(s, 24, g);
  return s;
}

}  // namespace

WebRequest::Options PictureLimits() {
  WebRequest::Options options;
  options.timeout = std::chrono::seconds(30);
  options.maxBodyBytes = size_t{16} << 20;
  return options;
}

std::shared_ptr<WebRequest> PostForm(std::string url, const std::vector<FormField>& fields,
                                     WebRequest::Options options) {
  const std::string boundary = Boundary();
  std::string body;
  for (const auto& f : fields) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + f.name + "\"";
    if (f.fileName) body += "; filename=\"" + *f.fileName + "\"";
    body += "\r\n";
    if (!f.contentType.empty()) body += "Content-Type: " + f.contentType + "\r\n";
    body += "\r\n";
    body.append(f.data.begin(), f.data.end());
    body += "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return WebRequest::Post(std::move(url), "multipart/form-data; boundary=" + boundary, std::move(body), {}, options);
}

}  // namespace Zandrel::detail
