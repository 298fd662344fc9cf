#pragma once

#include <span>

#include <QtGlobal>

// A dialog described as the resource compiler would see it: controls in template order (which is
// also the tab order), positions and sizes in dialog units relative to the client area.

enum class ControlKind {
    PushButton,
    RadioButton,
    CheckBox,
    GroupBox,
    Label,
    Pane,  // static text with a sunken edge
    Edit,
    MultiLineEdit,
    ListView,
    IpAddress,
    Icon,  // the application icon
};

enum ControlStyle : unsigned {
    kNoStyle = 0,
    kGroup = 1u << 0,  // starts a new group (ends a radio group)
    kTabStop = 1u << 1,
    kDisabled = 1u << 2,
    kDefaultButton = 1u << 3,
    kReadOnly = 1u << 4,
    kBorder = 1u << 5,
    kAutoHScroll = 1u << 6,
    kNoScrollBars = 1u << 7,
};

// How one edge pair of a control follows a change of the client size along one axis.
enum class Follow { Fixed, Move, Grow };

struct ResizeRule {
    Follow horizontal = Follow::Fixed;
    Follow vertical = Follow::Fixed;
};

// Template texts are marked with QT_TRANSLATE_NOOP(kTemplateContext, ...) and translated when a
// dialog is built from them, so the language can change between two openings.
inline constexpr char kTemplateContext[] = "DialogTemplate";

constexpr int kNoControlId = -1;  // labels and frames that nothing addresses
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct DialogControl {
    int id;
    ControlKind kind;
    const char* text;  // UTF-8
    int x, y, cx, cy;  // dialog units
    unsigned styles;
    ResizeRule resize;
};

enum WindowStyle : unsigned {
    kPopup = 0,
    kSystemMenu = 1u << 0,
    kMinMaxBoxes = 1u << 1,
    kResizable = 1u << 2,
    kAppWindow = 1u << 3,  // a taskbar button of its own
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    int cx, cy;           // client size in dialog units
    const char* fontName;
    int pointSize;
    unsigned windowStyles;
    std::span<const DialogControl> controls;
};
