#pragma once

#include <string>
#include <vector>

struct LocalInterface {
    std::string name;
    unsigned index = 0;
};

// The interfaces of this network namespace that are up and can carry multicast, loopback aside.
std::vector<LocalInterface> MulticastInterfaces();

// False when this namespace has no interface of that name.
bool FindInterface(const std::string& name, LocalInterface& found);
