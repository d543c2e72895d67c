#include "backend/velmo_server.h"

#include <array>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/prefs.h"

namespace {

constexpr std::array<const char*, 7> kLanguageNames = {"Farsi", "English", "Arabic", "Russian",
                                                        "Deutsch", "French", "Spanish"};

}  // namespace

// Static state starts afresh with every engine reset (each test gets a new client).
struct VelmoServerStatics {
  static void Reset() {
    VelmoServer::instance_ = nullptr;
    VelmoServer::nickname_.clear();
    VelmoServer::language = VelmoServer::Language::Farsi;
    VelmoServer::OnChangeLanguage.Clear();
  }
};

namespace {
[[maybe_unused]] const int kResetHook = engine::Runtime::AddResetHook(&VelmoServerStatics::Reset);
}

const char* VelmoServer::LanguageName(Language lan) {
  const auto i = static_cast<size_t>(lan);
  return i < kLanguageNames.size() ? kLanguageNames[i] : "Farsi";
}

std::optional<VelmoServer::Language> VelmoServer::LanguageFromName(std::string_view name) {
  for (size_t i = 0; i < kLanguageNames.size(); ++i)
    if (name == kLanguageNames[i]) return static_cast<Language>(i);
  return std::nullopt;
}

bool VelmoServer::HasInstance() { return instance_ != nullptr; }

VelmoServer* VelmoServer::Instance() {
  if (instance_) return instance_;
  engine::Object* object = engine::Object::Create("VELMO");
  auto* server = object->AddComponent<VelmoServer>();  // Awake runs now
  instance_ = server;
  engine::Object::DontDestroyOnLoad(object);
  return server;
}

void VelmoServer::Awake() {
  translator_ = TranslatorConfig::Load();
  const std::string name = engine::PlayerPrefs::GetString(kLanguagePref, "Farsi");
  if (const auto lan = LanguageFromName(name))
    language = *lan;
  else
    engine::Log::Error("Unknown language in preference velmo_language: " + name);
}

void VelmoServer::Start() {
  if (instance_ != this) engine::Object::Destroy(&gameObject());
}

void VelmoServer::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

std::optional<Velmo::Data::LString> VelmoServer::Translator::Get(std::string_view key) {
  const VelmoServer* server = Instance();
  if (!server->translator_) return std::nullopt;
  const Velmo::Data::LString* text = server->translator_->Get(key);
  if (!text) return std::nullopt;
  return *text;
}
