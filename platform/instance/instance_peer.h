#pragma once

#include <QtGlobal>

// Only a copy run by the same user may move this window. descriptor: the accepted connection
// (a socket on Linux, a named pipe's handle on Windows).
bool PeerIsSameUser(qintptr descriptor);
