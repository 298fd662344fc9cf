#pragma once

#include <cstdint>
#include <memory>

#include "firmware/answer_requests.h"
#include "firmware/codec/firmware_image.h"
#include "firmware/codec/service_datagram.h"
#include "firmware/fetch_event.h"
#include "firmware/firmware_service.h"
#include "firmware/requester_filter.h"
#include "platform/net/async_socket.h"

// The firmware service on the event loop: answers the devices' header and piece requests from the
// image it is given, and hands the fetch event of every answered request to its sink.
class CUpdateService : public CAsyncSocket, public IFirmwareService {
public:
    // The image, the sink and the filter must outlive the service; the image stays unchanged
    // while it runs. Whom it answers: filter (read on every request, so it may change between
    // them); null: everyone.
    CUpdateService(const FirmwareImage_tag& image, IFetchEventSink& events,
                   const CRequesterFilter* filter = nullptr);
    ~CUpdateService() override;
    void OnReceive(int errorCode) override;

    // Binds preferredPort, else a port the system chooses; false when neither can be had.
    bool Start(uint16_t preferredPort = UPDATE_SERVICE_PORT);
    uint16_t BoundPort() const override { return static_cast<uint16_t>(boundPort); }
    void Stop() override { Close(); }

    uint32_t boundPort = 0;  // 0 until started

private:
    int AnswerWaiting(CDatagramBatch& batch);
    uint16_t Bind(uint16_t port);

    IFetchEventSink& m_events;
    std::unique_ptr<CRequestAnswerer> m_answerer;  // made once, so that draining allocates nothing
};
