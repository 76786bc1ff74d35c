#pragma once

// Vocabulary shared by every window of the toolkit: control kinds, the
// declaration of a control, dates, and the standard identifiers.
//
// A window declares each control once, with its identifier, kind, caption and
// grid cell; the toolkit creates the Qt widget, lays it out and delivers its
// notifications to the window's hooks (see LWindow.h):
//
//     AddControls({
//         {103, LControlKind::Label, "Account &Name:", 0, 0},
//         {102, LControlKind::Edit,  "",               0, 1},
//         {105, LControlKind::Label, "Default Hourly &Rate:", 1, 0},
//         {104, LControlKind::Edit,  "",               1, 1},
//     });
//
// Rows and columns count from 0 in the window's grid, or in the grid of a
// Group control when `group` names one. Fields, drop-downs, lists and trees
// stretch; labels, check boxes and buttons keep their natural size. A label's
// "&" mnemonic moves the focus to the next declared control.
#include <cstdint>
#include <string>

enum class LControlKind {
    Label,          // static text (caption); SetItemText changes it
    Edit,           // one-line text field
    MultiLineEdit,  // several lines of plain text
    Number,         // integer field with arrows (SetItemRange, GetItemInt)
    Check,          // check box (caption)
    Radio,          // radio button; radios in the same grid exclude each other
    Button,         // push button; a click calls OnCommand(id)
    DropDown,       // list of items carrying values (AddDropDownItem ...)
    Date,           // calendar date (Date)
    Time,           // time of day in seconds since midnight
    ListView,       // rows and columns (GetListView(id), LListView.h)
    TreeView,       // items in a tree (GetTreeView(id), LTreeView.h)
    Group,          // framed box with a caption and a grid of its own
    ProgressBar,    // 0..1000, or busy (SetItemInt / SetItemBusy)
};

// Bits of LControlDecl::flags.
enum LControlFlag : unsigned {
    kControlReadOnly = 1u << 0,     // text can be selected, not changed
    kControlPassword = 1u << 1,     // Edit shows dots
    kControlWrap = 1u << 2,         // Label wraps long text over several lines
    kControlMultiSelect = 1u << 3,  // ListView: several rows may be selected
    kControlAlignRight = 1u << 4,   // Label / Edit text to the right
    kControlNoStretch = 1u << 5,    // keep natural width even for fields
};

struct LControlDecl {
    int id;
    LControlKind kind;
    std::string caption;  // label, button, check box, radio or group text ("&" marks the mnemonic)
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    int group = 0;       // identifier of the enclosing Group control; 0 = the window's own grid
    unsigned flags = 0;  // LControlFlag bits
};

struct Date {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    bool operator==(const Date&) const = default;
};

// Results of a modal run and the identifiers of the standard dialog buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
