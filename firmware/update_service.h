#pragma once

#include <cstdint>

#include "platform/net/async_socket.h"

// The firmware service: answers the devices' header and piece requests from the loaded image.
class CUpdateService : public CAsyncSocket {
public:
    ~CUpdateService() override;
    void OnReceive(int errorCode) override;

    uint32_t boundPort = 0;  // 0 until started
};

// Both write their outcome to the service status seam; g_pUpdateService is non-null exactly while
// the service runs.
bool StartUpdateService();
void StopUpdateService();
