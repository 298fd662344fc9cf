#pragma once

#include <QString>
#include <cstdint>

// serve --allow's value: "10.0.0.0/8", or one address ("10.0.0.5", that is /32). The network in
// network byte order, as the filter takes it. False for anything else.
bool ParseAddressRange(const QString& text, uint32_t& network, uint32_t& prefixLength);
