#pragma once
// The start-up and menu scenes built in code: the loading overlay and the scene "Loading", the
// logo scene "Logo", "Login", "Menu" and the first-car scene "AutoShow".
namespace frontend {

inline constexpr const char* kLogoScene = "Logo";
// The hint states the scenes' tutorial managers list.
inline constexpr const char* kHintNames[] = {"first_FirstTutorial", "first_firstCarBought", "first_FirstMenu",
                                             "clubUnlock_FirstNenu"};
// The logo animation's length in seconds; its last event lets the logo scene go on.
inline constexpr float kLogoSeconds = 1.5f;

void RegisterMenuScenes();

}  // namespace frontend
