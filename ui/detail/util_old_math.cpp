/*
 * Wraps text by counting words against a width, keeping the line feeds already there. Each word is
 * followed by a space and each line by a line feed, the last included.
 */
#include "ui/detail/util_old_math.h"

#include "engine/utf8.h"

namespace ui_detail {

std::string FixMultiLineString(int width, std::string_view text) {
  std::string out;
  size_t lineStart = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    int count = 0;
    size_t w = 0;
    while (w <= line.size()) {
      size_t wEnd = line.find(' ', w);
      if (wEnd == std::string_view::npos) wEnd = line.size();
      const std::string_view word = line.substr(w, wEnd - w);
      // With width 5, "ab cd" counts 3, then 6, so the feed goes before "cd".
      count += static_cast<int>(engine::Utf::ToUtf16(word).size()) + 1;
      if (count > width) {
        out += '\n';
        count = 0;
      }
      out.append(word);
      out += ' ';
      w = wEnd + 1;
    }
    out += '\n';
    lineStart = lineEnd + 1;
  }
  return out;
}

}  // namespace ui_detail
