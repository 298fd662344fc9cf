#pragma once

#include <QCommandLineParser>
#include "firmware/service_pool.h"

// --threads N of the commands that run the firmware service.
void AddThreadsOption(QCommandLineParser& parser);
// The thread count asked for, or the default when none was; false (with a message on standard
// error) for a value outside 1 to CServicePool::kMaxThreads.
bool ReadThreadsOption(const QCommandLineParser& parser, const char* command, unsigned& threads);
