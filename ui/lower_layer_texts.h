#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "protocol/module_name_rules.h"
#include "protocol/plant/plant_file.h"
#include "protocol/plant/plant_plan.h"

// The texts that the layers below the window hand it in Chinese, in the window's language.

// A line the update job writes to the service pane: the service started or not, a module's
// progress. A line it does not know stays as it came.
QString ServiceStatusText(std::string_view utf8Line);

// The image loader's description of a file, already decoded, with its labels in the window's
// language.
QString ImageInfoText(const QString& info);

// What the settings dialog and the batch dialog say of a module name the rule refuses.
QString ModuleNameFaultText(ModuleNameFault fault);

// Why a plant file or a plan is refused: the Chinese the window always showed, or the English
// vemo-cli words from the same fault.
std::string PlantFileFaultTextShown(const PlantFileFault& fault);
std::string PlantRefusalTextShown(const PlantRefusal& refusal);
