#pragma once

#include <QCommandLineParser>
#include <cstdint>
#include <cstdio>
#include <span>

#include "firmware/fetch_event.h"
#include "firmware/service_pool.h"
#include "firmware/service_status_sink.h"

// --threads N of the commands that run the firmware service.
void AddThreadsOption(QCommandLineParser& parser);
// The thread count asked for, or the default when none was; false (with a message on standard
// error) for a value outside 1 to CServicePool::kMaxThreads.
bool ReadThreadsOption(const QCommandLineParser& parser, const char* command, unsigned& threads);

// Hands each answered piece request on as the per-device progress a board shows; header
// requests carry no progress.
class CFetchProgressForwarder : public IFetchEventSink {
public:
    explicit CFetchProgressForwarder(IServiceStatusSink& progress) : m_progress(progress) {}
    void OnFetchEvents(std::span<const FetchEvent> events) override;

private:
    IServiceStatusSink& m_progress;
};

// The firmware service of one command on its threads, serving g_pFirmwareImage; its fetch events
// reach the sink on the command's thread. It stops with the object.
class CThreadedServiceSession {
public:
    explicit CThreadedServiceSession(IFetchEventSink& events);
    CThreadedServiceSession(const CThreadedServiceSession&) = delete;
    CThreadedServiceSession& operator=(const CThreadedServiceSession&) = delete;

    // Starts the service, then says so on portLine as every service command does. False, with the
    // reason on standard error, when it cannot start; the command's exit status is then
    // kExitNoPort.
    bool Start(const char* command, const ServicePortChoice& port, unsigned threads,
               FILE* portLine = stdout);
    uint16_t Port() const { return m_pool.BoundPort(); }
    // Ends the threads; the sink has every event when it returns.
    void Stop() { m_pool.Stop(); }

private:
    CServicePool m_pool;
};
