#pragma once

#include "firmware/update_tracking.h"
#include "protocol/codec/device_info.h"
#include "protocol/network_info.h"

// One record an update goes to: the record itself, whose socket sends update-one, and what the
// bookkeeping knows of it.
struct UpdateChoice {
    DeviceInfo_tag record;
    UpdateTarget_tag target;
    bool applicable = true;  // of the image's model, or updated whatever its model
};

// The bookkeeping's view of a record found on `network` (null: an interface not known).
UpdateTarget_tag TargetOf(const DeviceInfo_tag& record, const NetworkInfo_tag* network);
