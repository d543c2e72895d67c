#pragma once
// VelmoServer: the game's client of its backend. One engine component on the persistent object
// "VELMO", plus static state and static events that the rest of the game reads without holding
// a reference. All of it lives on the main thread; the events may be (un)subscribed from any
// thread.
#include <optional>
#include <string>
#include <string_view>

#include "backend/l_string.h"
#include "backend/static_event.h"
#include "backend/translator_config.h"
#include "engine/object.h"

class VelmoServer : public engine::Component {
 public:
  enum class Language { Farsi = 0, English = 1, Arabic = 2, Russian = 3, Deutsch = 4, French = 5, Spanish = 6 };
  enum class StoreType { AppStore = 0, GooglePlay = 1, Cafebazaar = 2, Myket = 3 };

  using EVENT = Velmo::StaticEvent<>;

  static constexpr const char* SdkVersion = "1.51";
  static constexpr int SdkNumber = 12;
  // Engine preference holding the language's name.
  static constexpr const char* kLanguagePref = "velmo_language";

  // --- the singleton ---
  // Made on first use (an object "VELMO" kept across scene loads).
  static VelmoServer* Instance();
  static bool HasInstance();
  static void Wakeup() { Instance(); }

  // --- language and texts ---
  static inline Language language = Language::Farsi;
  // Raised on the main thread after the language changed.
  static inline EVENT OnChangeLanguage;
  static const char* LanguageName(Language lan);
  static std::optional<Language> LanguageFromName(std::string_view name);

  // The player's nickname (empty until known).
  static const std::string& Nickname() { return nickname_; }

  // Lookups in the localisation asset "Translator", loaded when the singleton is made.
  struct Translator {
    // A copy of the text stored under the key; none when the asset is missing or lacks the key.
    static std::optional<Velmo::Data::LString> Get(std::string_view key);
    static std::optional<Velmo::Data::LString> GetLstring(std::string_view key) { return Get(key); }
  };

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  friend struct VelmoServerStatics;
  static inline VelmoServer* instance_ = nullptr;
  static inline std::string nickname_;

  std::optional<TranslatorConfig> translator_;
};
