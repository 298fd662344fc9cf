#pragma once

// The system's socket interface: Winsock on Windows, BSD sockets elsewhere. Sockets are held in an
// int on both: a Windows socket is a kernel handle, and handles keep their value when narrowed to
// 32 bits and sign-extended back, so -1 stands for INVALID_SOCKET as it stands for a bad
// descriptor.

#ifdef _WIN32
// Only the socket part of the system headers: the window and drawing parts define macros that
// would rename the dialog layer's own names (IDOK, LoadString).
#ifndef NOUSER
#define NOUSER
#endif
#ifndef NOGDI
#define NOGDI
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
// The loader part defines this one whatever is left out; the resource layer has its own.
#undef LoadString

inline SOCKET NativeSocket(int socket) {
    return static_cast<SOCKET>(static_cast<intptr_t>(socket));
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
