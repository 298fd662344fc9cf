#pragma once

// True when the process can make a UDP socket, which every device socket needs.
bool AfxSocketInit();
