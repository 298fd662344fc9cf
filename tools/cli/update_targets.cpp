#include "tools/cli/update_targets.h"

UpdateTarget_tag TargetOf(const DeviceInfo_tag& record, const NetworkInfo_tag* network) {
    UpdateTarget_tag target;
    if (network != nullptr) {
        target.ifIndex = network->ifIndex;
        target.interfaceName = network->name;
    }
    target.mac = record.mac;
    target.ip = record.ip;
    target.model = record.model;
    return target;
}
