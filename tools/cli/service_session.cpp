#include "tools/cli/service_session.h"

#include <QFile>
#include <cstdio>

#include "firmware/update_service.h"
#include "state/shared_pointers.h"
#include "tools/cli/scan_options.h"

CServiceSession::CServiceSession(IServiceStatusSink& sink) {
    SetServiceStatusSink(&sink);
}

CServiceSession::~CServiceSession() {
    StopUpdateService();
    SetServiceStatusSink(nullptr);
}

bool CServiceSession::Start(const QString& imagePath, const char* command) {
    std::string info;
    if (!m_image.Load(QFile::encodeName(imagePath).toStdString(), info)) {
        std::fputs(info.c_str(), stderr);
        PrintError(QStringLiteral("vemo-cli %1: '%2' is not a usable firmware image\n")
                       .arg(QLatin1String(command), imagePath));
        return false;
    }
    if (!StartUpdateService()) {
        PrintError(
            QStringLiteral("vemo-cli %1: 固件更新服务启动失败\n").arg(QLatin1String(command)));
        return false;
    }
    PrintOut(QStringLiteral("固件更新服务已启动 port %1\n").arg(Port()));
    return true;
}

uint16_t CServiceSession::Port() const {
    return g_pUpdateService ? static_cast<uint16_t>(g_pUpdateService->boundPort) : 0;
}
