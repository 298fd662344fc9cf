/*
 * Picks one UDP counter by its column name, not its position, so the result doesn't depend on the
 * order of the kernel's columns.
 */
#include "bench/burst/udp_drops.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// /proc/net/snmp has a line of UDP counter names and then a line of their values.
uint64_t UdpReceiveBufferDrops() {
    std::ifstream snmp("/proc/thread-self/net/snmp");
    std::string names;
    std::string values;
    for (std::string line; std::getline(snmp, line);) {
        if (line.rfind("Udp: ", 0) == 0) {
            if (names.empty()) {
                names = line;
            } else {
                values = line;
                break;
            }
        }
    }
    std::istringstream nameWords(names);
    std::istringstream valueWords(values);
    std::string name;
    std::string value;
    // Both lines start with the word "Udp:", so reading one word from each keeps every name beside
    // its value.
    while (nameWords >> name && valueWords >> value) {
        if (name == "RcvbufErrors") {
            return std::stoull(value);
        }
    }
    return 0;
}
