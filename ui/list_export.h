#pragma once

#include <QString>
#include <vector>

#include "platform/dialog/list_text.h"

class CListCtrl;

// Exports the rows a list shows, in the order shown (then the constant columns), to a CSV file
// the operator chooses; a file that cannot be written is told in a message and leaves no
// half-written file behind.
void ExportShownRows(const CListCtrl& list, const QString& title, const QString& what,
                     const std::vector<ConstantColumn>& constants = {});
