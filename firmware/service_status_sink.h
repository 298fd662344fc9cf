#pragma once

#include <cstdint>
#include <string_view>

// The firmware service's one-line status (UTF-8) leaves an update job through this seam: the main
// window shows it in its pane 1008, the command-line tool and the tests plug in their own.
class IServiceStatusSink {
public:
    virtual ~IServiceStatusSink() = default;
    virtual void ShowServiceStatus(std::string_view utf8Line) = 0;
    // The same progress as the line just shown, for front ends that follow each device on its own.
    // ip is in network byte order, port in host order.
    virtual void OnDeviceProgress(uint32_t /*ip*/, uint16_t /*port*/, uint32_t /*percent*/) {}
};
