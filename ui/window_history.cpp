#include "ui/window_history.h"

#include <QCoreApplication>
#include <QTimer>

#include "history/history_location.h"
#include "platform/dialog/message_box.h"

CWindowHistory::CWindowHistory(QObject* owner) : CWindowHistory(owner, HistoryPath()) {}

CWindowHistory::CWindowHistory(QObject* owner, const QString& path)
    : CHistoryStore(path, "vemo", HistoryUserName(), [owner, path](const QString& reason) {
          QTimer::singleShot(0, owner, [path, reason] {
              AfxMessageBox(
                  QCoreApplication::translate(
                      "WindowHistory", "无法写入历史记录 %1：%2\n操作照常进行，但不会记入历史。")
                      .arg(path, reason));
          });
      }) {}
