#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/devsim/fault_set.h"

struct FetchSettings {
    int64_t replyTimeoutMs = 200;  // ask again when no usable reply came within this time
    int maxAttempts = 15;          // sends of one request before the module gives up
    uint32_t dropEvery = 0;        // ignore every k-th reply as if it were lost; 0: none
    std::optional<FetchPause> pauseAt;
    std::optional<uint32_t> dropReplyAt;  // lose the first reply there once (kDropAtTheEnd)
};

enum class FetchState { kIdle, kHeader, kPieces, kPaused, kDone, kFailed };

// What one call did, for the event log; send means: send Request() now.
struct FetchStep {
    enum Event {
        kNothing,
        kHeaderReceived,
        kPieceReceived,
        kReplyIgnored,   // a reply dropped on purpose (drop-every)
        kReplyRejected,  // a datagram that failed the checks, or answered another request
        kRetry,
        kPaused,
        kResumed,
        kDone,
        kFailed,
    };
    Event event = kNothing;
    bool send = false;
};

// A module fetching firmware from the service as a device would: the header block first, then
// the firmware data from its own offset on, one request at a time, asking again after a lost
// reply and stopping at the first piece without data. Time comes in as milliseconds on any
// monotonic clock, so tests can drive it without waiting.
class FirmwareFetch {
public:
    // Larger than any image the PC can load; a service that never stops is cut off here.
    static constexpr size_t kMaxFirmwareBytes = 1048576;

    explicit FirmwareFetch(FetchSettings settings);

    FetchStep Start(int64_t nowMs);
    FetchStep OnDatagram(std::span<const uint8_t> datagram, int64_t nowMs);
    FetchStep OnTime(int64_t nowMs);

    // The request for the current step: the header request or the piece request at Offset().
    std::span<const uint8_t> Request() const { return {m_request.data(), m_requestSize}; }
    // When OnTime has something to do next; INT64_MAX when it has nothing.
    int64_t Deadline() const { return m_deadlineMs; }

    FetchState State() const { return m_state; }
    uint32_t Offset() const { return static_cast<uint32_t>(m_firmware.size()); }
    const std::vector<uint8_t>& Header() const { return m_header; }
    const std::vector<uint8_t>& Firmware() const { return m_firmware; }
    uint32_t Retries() const { return m_retries; }
    uint32_t IgnoredReplies() const { return m_ignored; }
    const char* FailureReason() const { return m_failureReason; }

private:
    void SetRequest(std::span<const uint8_t> request);
    FetchStep Ask(FetchState state, int64_t nowMs, FetchStep::Event event);
    FetchStep AcceptPiece(std::span<const uint8_t> data, int64_t nowMs);
    FetchStep Fail(const char* reason);
    FetchStep Pause(int64_t nowMs);
    bool ShouldPause() const;
    bool LosesThisReply(std::span<const uint8_t> data);

    FetchSettings m_settings;
    FetchState m_state = FetchState::kIdle;
    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_firmware;
    std::array<uint8_t, 11> m_request{};
    size_t m_requestSize = 0;
    int64_t m_deadlineMs = INT64_MAX;
    int m_attempts = 0;  // sends of the current request
    uint32_t m_retries = 0;
    uint32_t m_repliesSeen = 0;
    uint32_t m_ignored = 0;
    bool m_pausedOnce = false;
    bool m_droppedOnce = false;
    const char* m_failureReason = "";
};
