#pragma once

class QLocalSocket;

// Only a copy run by the same user may move this window.
bool PeerIsSameUser(const QLocalSocket* peer);
