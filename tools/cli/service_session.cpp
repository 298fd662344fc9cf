#include "tools/cli/service_session.h"

#include <QFile>
#include <cstdio>

#include "firmware/update_service.h"
#include "state/shared_pointers.h"
#include "tools/cli/scan_options.h"

bool LoadServiceImage(CLoadedImage& image, const QString& path, const char* command) {
    std::string info;
    if (image.Load(QFile::encodeName(path).toStdString(), info)) {
        return true;
    }
    std::fputs(info.c_str(), stderr);
    PrintError(QStringLiteral("vemo-cli %1: '%2' is not a usable firmware image\n")
                   .arg(QLatin1String(command), path));
    return false;
}

CServiceSession::CServiceSession(IServiceStatusSink& sink) {
    SetServiceStatusSink(&sink);
}

CServiceSession::~CServiceSession() {
    StopUpdateService();
    SetServiceStatusSink(nullptr);
}

bool CServiceSession::Start(const char* command) {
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
