#pragma once
class Runtime;

// The component types of the audio subsystem.
void registerAudioComponents(Runtime& runtime);
