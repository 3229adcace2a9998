#pragma once
class Runtime;

// The component types of the services subsystem.
void registerServicesComponents(Runtime& runtime);
