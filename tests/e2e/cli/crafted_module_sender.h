#pragma once

#include <string>

#include "protocol/codec/device_info.h"
#include "tools/lab/lab_network.h"

// A module the simulator cannot be: one whose reply holds any bytes a test chooses. It sends its
// reply to the discovery group out of a device namespace's link, as modules answering to the group
// do; the program merges replies whenever they arrive.
class CraftedModuleSender {
public:
    CraftedModuleSender(const LabNetwork& lab, int device, const DeviceInfo_tag& module);
    ~CraftedModuleSender();
    CraftedModuleSender(const CraftedModuleSender&) = delete;
    CraftedModuleSender& operator=(const CraftedModuleSender&) = delete;

    bool Ready() const { return m_fd >= 0; }
    void Send() const;

private:
    DeviceInfo_tag m_module;
    int m_fd = -1;
};
