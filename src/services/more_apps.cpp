/*
 * Handles the store button in two steps: it reports the tap, then opens the configured page if its
 * address passes the web check.
 */
#include "services/more_apps.hpp"

#include "platform/scene/runtime.hpp"
#include "platform/services/service_config.hpp"
#include "platform/services/services.hpp"
#include "platform/services/url_opener.hpp"
#include "services/analytics.hpp"

void MoreApps::MorePlaystoreApps() {
    // Reported before the address is checked, so a tap that opens nothing still counts.
    if (Analytics* analytics = Analytics::Instance(runtime())) analytics->LogAnalytics("MoreApps_Selected");
    const ServiceConfig& config = runtime().services().config();
    std::string address = storePageAddress(config);
    // The address leaves the game for the desktop's opener: only a web page may go.
    if (!url_opener::isWebAddress(address)) {
        // Quotes the configured setting, not the `address` built from it that was checked.
        runtime().log("MoreApps: the store address \"" + config.storeWebAddress +
                      "\" is not an http or https address; nothing opened");
        return;
    }
    runtime().openUrl(address);
}

const OperationTable& MoreApps::operations() const {
    static const OperationTable ops = {LUDO_OP(MoreApps, MorePlaystoreApps)};
    return ops;
}
