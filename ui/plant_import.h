#pragma once

#include <QString>
#include <functional>
#include <string>

#include "protocol/device_table.h"
#include "ui/plant_dlg.h"

// The open dialog of "导入计划…", in the user's documents folder; the chosen path, or empty when
// cancelled.
QString ChoosePlantPath();

// The plant file at `path` planned against the list's records. False, with the message to show
// (naming the line and column of a fault), when the file cannot be read or is not a plant file.
bool LoadPlantImport(const QString& path, const CDeviceTable& devices,
                     const std::function<std::string(const DeviceInfo_tag&)>& interfaceName,
                     PlantImport& out, QString& problem);
