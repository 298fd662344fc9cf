#include "tools/devsim/firmware_fetch.h"

#include <algorithm>

#include "firmware/codec/service_client.h"

FirmwareFetch::FirmwareFetch(FetchSettings settings) : m_settings(settings) {}

FetchStep FirmwareFetch::Start(int64_t nowMs) {
    return Ask(FetchState::kHeader, nowMs, FetchStep::kNothing);
}

void FirmwareFetch::SetRequest(std::span<const uint8_t> request) {
    std::copy(request.begin(), request.end(), m_request.begin());
    m_requestSize = request.size();
}

// Makes the request for the step the module is in and sends it as a first attempt.
FetchStep FirmwareFetch::Ask(FetchState state, int64_t nowMs, FetchStep::Event event) {
    m_state = state;
    if (state == FetchState::kHeader) {
        SetRequest(EncodeHeaderRequest());
    } else {
        SetRequest(EncodePieceRequest(Offset()));
    }
    m_attempts = 1;
    m_deadlineMs = nowMs + m_settings.replyTimeoutMs;
    return {event, true};
}

FetchStep FirmwareFetch::Fail(const char* reason) {
    m_state = FetchState::kFailed;
    m_failureReason = reason;
    m_deadlineMs = INT64_MAX;
    return {FetchStep::kFailed, false};
}

// The pause happens once, when the module's own offset first reaches the fault's offset.
FetchStep FirmwareFetch::Pause(int64_t nowMs) {
    m_pausedOnce = true;
    m_state = FetchState::kPaused;
    m_deadlineMs = nowMs + m_settings.pauseAt->ms;
    return {FetchStep::kPaused, false};
}

bool FirmwareFetch::ShouldPause() const {
    return m_settings.pauseAt && !m_pausedOnce && Offset() >= m_settings.pauseAt->offset;
}

// The drop-reply fault: the first reply to the piece at its offset (or to the end) is lost once.
bool FirmwareFetch::LosesThisReply(std::span<const uint8_t> data) {
    if (!m_settings.dropReplyAt || m_droppedOnce) {
        return false;
    }
    const bool there = *m_settings.dropReplyAt == kDropAtTheEnd
                           ? data.empty()
                           : Offset() == *m_settings.dropReplyAt;
    m_droppedOnce = there;
    return there;
}

FetchStep FirmwareFetch::OnDatagram(std::span<const uint8_t> datagram, int64_t nowMs) {
    if (m_state != FetchState::kHeader && m_state != FetchState::kPieces) {
        return {FetchStep::kReplyRejected, false};
    }
    const auto reply = DecodeServiceReply(datagram.data(), datagram.size());
    if (!reply) {
        return {FetchStep::kReplyRejected, false};
    }
    ++m_repliesSeen;
    if (m_settings.dropEvery != 0 && m_repliesSeen % m_settings.dropEvery == 0) {
        ++m_ignored;  // as if lost: the timeout asks again
        return {FetchStep::kReplyIgnored, false};
    }

    if (m_state == FetchState::kHeader) {
        if (reply->type != kServiceHeaderType) {
            return {FetchStep::kReplyRejected, false};
        }
        m_header.assign(reply->data.begin(), reply->data.end());
        if (ShouldPause()) {
            return Pause(nowMs);
        }
        return Ask(FetchState::kPieces, nowMs, FetchStep::kHeaderReceived);
    }
    // A late answer to an earlier attempt, or to another offset, is not the piece asked for.
    if (reply->type != kServicePieceType || reply->offset != Offset()) {
        return {FetchStep::kReplyRejected, false};
    }
    if (LosesThisReply(reply->data)) {
        ++m_ignored;  // as if lost: the timeout asks again
        return {FetchStep::kReplyIgnored, false};
    }
    return AcceptPiece(reply->data, nowMs);
}

FetchStep FirmwareFetch::AcceptPiece(std::span<const uint8_t> data, int64_t nowMs) {
    if (data.empty()) {
        m_state = FetchState::kDone;
        m_deadlineMs = INT64_MAX;
        return {FetchStep::kDone, false};
    }
    if (m_firmware.size() + data.size() > kMaxFirmwareBytes) {
        return Fail("too-large");
    }
    m_firmware.insert(m_firmware.end(), data.begin(), data.end());
    if (ShouldPause()) {
        return Pause(nowMs);
    }
    return Ask(FetchState::kPieces, nowMs, FetchStep::kPieceReceived);
}

FetchStep FirmwareFetch::OnTime(int64_t nowMs) {
    if (nowMs < m_deadlineMs) {
        return {};
    }
    if (m_state == FetchState::kPaused) {
        return Ask(FetchState::kPieces, nowMs, FetchStep::kResumed);
    }
    if (m_state != FetchState::kHeader && m_state != FetchState::kPieces) {
        return {};
    }
    if (m_attempts >= m_settings.maxAttempts) {
        return Fail("timeout");
    }
    ++m_attempts;
    ++m_retries;
    m_deadlineMs = nowMs + m_settings.replyTimeoutMs;
    return {FetchStep::kRetry, true};
}
