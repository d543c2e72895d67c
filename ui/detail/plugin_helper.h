#pragma once

namespace ui {

// PluginHelper: Google sign-in and sign-out as methods of the current activity itself.
class PluginHelper {
 public:
  static void LoginGoogle();
  static void LogoutGoogle();
};

}  // namespace ui
