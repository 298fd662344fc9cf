#pragma once

#include <QString>

#include "protocol/codec/device_info.h"

// A modal question with 是 and 否, the application name as its caption; true for 是. 否 is the
// default, so a stray Enter changes nothing.
bool AskYesNo(const QString& text);

// Whether the program may end now: while any module fetches, the operator is asked first.
bool MayEndWhileUpdating();

// Whether to send update-one to the record: a module of another model than the loaded image's
// is sent nothing unless the operator says so.
bool MaySendImageTo(const DeviceInfo_tag& record);
