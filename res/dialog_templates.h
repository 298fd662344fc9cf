#pragma once

#include "platform/dialog/dialog_template.h"

extern const DialogTemplate kAboutTemplate;         // 100
extern const DialogTemplate kMainWindowTemplate;    // 102
extern const DialogTemplate kDeviceDialogTemplate;  // 130
extern const DialogTemplate kUpdateDialogTemplate;  // 132
extern const DialogTemplate kBatchAddressTemplate;  // 134
extern const DialogTemplate kPlantTemplate;         // 136
extern const DialogTemplate kHistoryTemplate;       // 140
