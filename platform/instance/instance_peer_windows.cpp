#include <windows.h>

#include <memory>
#include <vector>

#include "platform/instance/instance_peer.h"

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The user account a process runs as, as its token's user SID bytes; empty when unreadable.
std::vector<BYTE> ProcessUser(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken)) {
        return {};
    }
    const OwnedHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid)) {
        return {};
    }
    const auto* bytes = static_cast<const BYTE*>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

}  // namespace

bool PeerIsSameUser(qintptr descriptor) {
    // The pipe's access list already admits only this user; the client's token says so too.
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG clientId = 0;
    if (!GetNamedPipeClientProcessId(pipe, &clientId)) {
        return false;
    }
    const OwnedHandle client(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, clientId));
    if (!client) {
        return false;
    }
    const std::vector<BYTE> clientUser = ProcessUser(client.get());
    return !clientUser.empty() && clientUser == ProcessUser(GetCurrentProcess());
}
