#pragma once

#include <QString>
#include <memory>

class InstanceChannel;

// The platform's transport of the activation channel: accepts this user's peers, reads one
// bounded request line from each and hands it to the channel, writes the answer and hangs up.
class InstanceListener {
public:
    explicit InstanceListener(InstanceChannel& channel);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    bool Listen(const QString& path);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
