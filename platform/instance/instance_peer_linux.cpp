#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>

#include "platform/instance/instance_peer.h"

bool PeerIsSameUser(const QLocalSocket* peer) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(peer->socketDescriptor());
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == getuid();
}
