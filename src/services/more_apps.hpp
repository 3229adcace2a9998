#pragma once
#include "platform/scene/component.hpp"

// The store-link button's handler: reports the choice and opens the store page listing the
// maker's other apps, whose address comes from the services' configuration.
class MoreApps : public Component {
public:
    void MorePlaystoreApps();
    const OperationTable& operations() const override;
};
