#include "res/string_table.h"

#include <QCoreApplication>

#include "res/resource_ids.h"

namespace {
constexpr char kContext[] = "StringTable";
}  // namespace

const char* SourceString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            return QT_TRANSLATE_NOOP("StringTable", "关于 vemo(&A)...");
        case IDS_MAIN_TITLE:
            return QT_TRANSLATE_NOOP("StringTable", "网络模块搜索与编程");
        case IDS_SOCKETS_INIT_FAILED:
            return QT_TRANSLATE_NOOP("StringTable", "Windows 套接字初始化失败。");
        default:
            return "";
    }
}

QString LoadString(int id) {
    return QCoreApplication::translate(kContext, SourceString(id));
}
