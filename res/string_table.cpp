#include "res/string_table.h"

#include "res/resource_ids.h"

QString LoadString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return QStringLiteral("关于 vemo(&A)...");
        case IDS_MAIN_TITLE:
            return QStringLiteral("网络模块搜索与编程");
        case IDS_SOCKETS_INIT_FAILED:
            return QStringLiteral("Windows 套接字初始化失败。");
        default:
            return {};
    }
}
