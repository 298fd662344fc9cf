#pragma once

#include <cstdint>
#include <memory>

#include "platform/net/async_socket.h"

// The firmware service: answers the devices' header and piece requests from the loaded image.
class CUpdateService : public CAsyncSocket {
public:
    CUpdateService();
    ~CUpdateService() override;
    void OnReceive(int errorCode) override;

    uint32_t boundPort = 0;  // 0 until started

private:
    bool AnswerOneRequest();
    void AnswerBatches();

    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;  // made once, so that draining allocates nothing
};

// Both write their outcome to the service status seam; g_pUpdateService is non-null exactly while
// the service runs.
bool StartUpdateService();
void StopUpdateService();

// The port StartUpdateService tries first (55357); tests move it off the host's fixed port.
void SetPreferredServicePort(uint16_t port);
