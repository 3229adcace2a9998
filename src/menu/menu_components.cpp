/*
 * Registers the menu controller under the name "MainMenuScript".
 */
#include "menu/menu_components.hpp"

#include "menu/main_menu_script.hpp"
#include "platform/scene/runtime.hpp"

void registerMenuComponents(Runtime& runtime) { runtime.registry().add<MainMenuScript>("MainMenuScript"); }
