#pragma once
// AndroidBridge: the game's adapter to the maker's Android plug-in. Every operation hands the
// plug-in the engine's current activity ("SetActivity"), then calls one plug-in method by name,
// on the main thread. A failing call is logged and the caller gets the fallback answer ("Error"
// for CopyFile and GetOpenUrl, "" for GetString, nothing otherwise), so the game goes on.
#include <string>

namespace ui {

class AndroidBridge {
 public:
  static constexpr const char* kPluginClass = "com.velmogames.hostplugin.Utility";
  // The address of the support e-mail without an argument, for the current run.
  static std::string& supportAddress();

  // "OpenEmail" with the subject "KorvaskSupport" and a body that ends in the account id.
  static void Support(const std::string& address);
  // "OpenEmail" to supportAddress with the subject "FeedBack" and no body.
  static void Support();
  static void OpenInstagram(const std::string& id);
  static void OpenTelegram(const std::string& id);
  static void OpenCafeBazaarPage(const std::string& packageName, bool comment);
  static void OpenGooglePlayPage(const std::string& packageName, bool comment);
  // A view intent on "myket://comment?id=" or "myket://details?id=" + packageName (no plug-in).
  static void OpenMyket(const std::string& packageName, bool comment);
  // "Done" when the copy into the gallery folder succeeded.
  static std::string CopyFile(const std::string& source, const std::string& destDir, const std::string& fileName);
  // The link that opened the app.
  static std::string GetOpenUrl();
  static void ShareImage(const std::string& path, const std::string& title);
  static void ShareText(const std::string& text);
  static void LoginGoogle();
  static void LogoutGoogle();
  // A static text field of the plug-in ("mail", "id"), with no activity hand-over.
  static std::string GetString(const std::string& name);
};

}  // namespace ui
