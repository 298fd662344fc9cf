#pragma once

#include <cstdint>
#include <memory>

#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event.h"
#include "firmware/requester_filter.h"
#include "platform/net/async_socket.h"

class CDatagramBatch;

// The firmware service on the event loop: answers the devices' header and piece requests from the
// image it is given, and hands the fetch event of every answered request to its sink.
class CUpdateService : public CAsyncSocket {
public:
    // The image and the sink must outlive the service; the image stays unchanged while it runs.
    CUpdateService(const FirmwareImage_tag& image, IFetchEventSink& events);
    // Whom it answers; null (the default): everyone. The filter is read on every request, so
    // it may change between them.
    void SetRequesterFilter(const CRequesterFilter* filter) { m_filter = filter; }
    ~CUpdateService() override;
    void OnReceive(int errorCode) override;

    // Binds preferredPort, else a port the system chooses; false when neither can be had.
    bool Start(uint16_t preferredPort = UPDATE_SERVICE_PORT);

    uint32_t boundPort = 0;  // 0 until started

private:
    int AnswerWaiting(CDatagramBatch& batch);

    const FirmwareImage_tag& m_image;
    IFetchEventSink& m_events;
    const CRequesterFilter* m_filter = nullptr;
    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;  // made once, so that draining allocates nothing
};
