#include "firmware/update_target.h"

#include "platform/net/interface_name.h"
#include "protocol/codec/device_info.h"
#include "protocol/device_socket.h"

UpdateTarget_tag TargetOfRecord(const DeviceInfo_tag& record) {
    UpdateTarget_tag target;
    if (record.socket != nullptr) {
        target.ifIndex = record.socket->m_dwInterfaceIndex;
        target.interfaceName = InterfaceName(target.ifIndex);
    }
    target.mac = record.mac;
    target.ip = record.ip;
    target.model = record.model;
    target.version = record.version;
    return target;
}
