#pragma once

#include <string_view>

// The firmware service's one-line status (UTF-8) leaves the service through this seam: the main
// window shows it in its pane 1008, the command-line tool and the tests plug in their own.
class IServiceStatusSink {
public:
    virtual ~IServiceStatusSink() = default;
    virtual void ShowServiceStatus(std::string_view utf8Line) = 0;
};

void SetServiceStatusSink(IServiceStatusSink* sink);  // null: lines are dropped
void ShowServiceStatus(std::string_view utf8Line);
