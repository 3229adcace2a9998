#pragma once
class Runtime;

// The runtime's own demonstration scene, "Runtime Demo": one of each piece (a routine, a delayed
// call, a tween along a curve, a trigger contact, a button, the random source, a sound, the
// settings store), so the runtime can be seen working before any game scene exists.
void registerDemoComponents(Runtime& runtime);
