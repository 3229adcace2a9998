/*
 * Adds the four service components to the runtime's registry, each under a text name that matches
 * its class, so a renamed class needs its string considered too.
 */
#include "services/services_components.hpp"

#include "platform/scene/runtime.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics.hpp"
#include "services/global_notification_handler.hpp"
#include "services/more_apps.hpp"

void registerServicesComponents(Runtime& runtime) {
    runtime.registry().add<Analytics>("Analytics");
    runtime.registry().add<AdsManager>("AdsManager");
    runtime.registry().add<GlobalNotificationHandler>("GlobalNotificationHandler");
    runtime.registry().add<MoreApps>("MoreApps");
}
