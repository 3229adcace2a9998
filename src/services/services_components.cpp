#include "services/services_components.hpp"

#include "platform/runtime.hpp"
#include "services/analytics.hpp"

void registerServicesComponents(Runtime& runtime) {
    runtime.registry().add<Analytics>("Analytics");
}
