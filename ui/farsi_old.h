#pragma once
// Farsi_old: turns Persian text into display order with each letter in its contextual
// presentation form, for text meshes that draw one glyph per character left to right.
#include <string>
#include <string_view>

namespace ui {

class Farsi_old {
 public:
  // The display form of a whole text: each line shaped and mirrored, lines joined by "\n".
  static std::string ToFarsi_old(std::string_view text);
  static std::u16string ToFarsi_old(std::u16string_view text);

  // Code in U+0600..U+06FF or U+FE70..U+FEFF.
  static bool isFarsi_old(char16_t c);
  // One line, on its 16-bit characters.
  static std::u16string faConvertLine_old(std::u16string_view line);
  // The form of `cur` between its neighbours (0 for none); `cur` itself when it is no table key.
  static char16_t convertChar_old(char16_t prev, char16_t cur, char16_t next);
};

}  // namespace ui
