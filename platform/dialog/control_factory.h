#pragma once

#include "platform/dialog/dialog_template.h"

class QWidget;

// Makes the widget that stands in for one template control, with its text, styles and focus
// behaviour; the caller places it.
QWidget* CreateControl(const DialogControl& control, QWidget* parent);
