#pragma once
class Runtime;

// The component types of the menu subsystem.
void registerMenuComponents(Runtime& runtime);
