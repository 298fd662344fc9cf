#pragma once

#include <QIcon>

// The application icon (resource 128) as a Qt resource path.
inline constexpr const char* kApplicationIconResource = ":/vemo/vemo-128.png";

// Icon 128; makes sure the resources of this library are registered first.
QIcon ApplicationIcon();
