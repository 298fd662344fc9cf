#include "platform/net/socket_api.h"
#include "platform/net/socket_init.h"

bool AfxSocketInit() {
    // Winsock 2.2; the system cleans up when the process ends.
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}
