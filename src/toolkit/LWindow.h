#pragma once

// LWindow: a window whose controls are addressed by numeric identifier, in the
// manner of classic desktop dialogs. LDialog (LDialog.h), LMainWindow
// (LMainWindow.h) and LPropertyPage (LPropertySheet.h) are the concrete forms;
// dialog logic derives from one of them and needs no Qt of its own.
//
//     class AccountDialog : public LDialog {
//     public:
//         explicit AccountDialog(LWindow* parent) : LDialog(parent, "Account Properties") {
//             AddControls({{103, LControlKind::Label, "Account &Name:", 0, 0},
//                          {102, LControlKind::Edit, "", 0, 1}});
//         }
//         void OnInitDialog() override { SetItemText(102, name_); }
//         bool OnOK() override {
//             if (GetItemText(102).empty()) {
//                 ShowBalloon(102, "Please enter a name for this account.");
//                 return false;                    // stays open
//             }
//             return true;                         // closes with IDOK
//         }
//     };
//     AccountDialog dialog(&mainWindow);
//     if (dialog.DoModal() == IDOK) ...
//
// Hooks: OnInitDialog each time the window opens (controls exist, saved
// position restored); OnCommand(id) for push buttons, menu and toolbar items
// and list/tree notifications; OnControlChanged(id) when the user changes a
// field, check box, radio, drop-down, date, time or number. Changes made by the
// program through the setters below do not call OnControlChanged.
//
// Keyboard: Tab follows the layout (row by row, left to right, a group's
// controls where the group stands); a label's mnemonic focuses the next
// declared control; Enter presses the default button and Escape cancels
// (LDialog).
//
// Everything that talks to the user outside a control (message boxes,
// balloons, file choosers, modal runs, popup menus) goes through LPrompter
// (LPrompter.h), so tests can script it.
#include "toolkit/LControls.h"
#include "toolkit/LMenu.h"
#include "toolkit/LPrompter.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class QEventLoop;
class QGridLayout;
class LListView;
class LTreeView;

class LWindow {
public:
    virtual ~LWindow();
    LWindow(const LWindow&) = delete;
    LWindow& operator=(const LWindow&) = delete;

    // ---- hooks
    virtual void OnInitDialog() {}
    virtual void OnCommand(int /*id*/) {}
    virtual void OnControlChanged(int /*id*/) {}
    // The user closes the window (title bar). False keeps it open.
    virtual bool OnClose() { return true; }

    // ---- controls
    void AddControl(const LControlDecl& control);
    void AddControls(std::initializer_list<LControlDecl> controls);
    // Spare width (height) goes to the columns (rows) given a stretch, in the
    // window's grid or a Group's. Without any, fields take the spare width and
    // lists, trees and text areas the spare height.
    void SetColumnStretch(int column, int stretch, int group = 0);
    void SetRowStretch(int row, int stretch, int group = 0);
    bool HasItem(int id) const;
    QWidget* GetItem(int id) const;              // the Qt widget, for what the vocabulary lacks
    int GetItemId(const QWidget* widget) const;  // 0 when not a control of this window

    // Text of labels, fields, buttons, check boxes, groups; a drop-down's chosen text; a number.
    // Line ends in multi-line fields read back as "\n".
    std::string GetItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    void SetItemPlaceholder(int id, const std::string& text);  // grey text in an empty field
    void SetItemToolTip(int id, const std::string& text);      // help text shown when the mouse rests on it
    // A key that presses the button from anywhere in the window ("Ctrl+Shift+S");
    // its tool tip names the key.
    void SetItemShortcut(int id, const std::string& key);
    void EnableItem(int id, bool on);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool on);
    bool IsItemShown(int id) const;
    void CheckItem(int id, bool on);
    bool IsItemChecked(int id) const;
    void SetFocusItem(int id);
    int GetFocusItem() const;  // 0 when no control has the focus

    // Number: value and range. ProgressBar: 0..1000 (SetItemBusy: activity without a fraction).
    void SetItemInt(int id, int value);
    int GetItemInt(int id) const;
    void SetItemRange(int id, int minimum, int maximum);
    void SetItemBusy(int id, bool busy);

    // DropDown: items with a text and a value.
    void ClearDropDown(int id);
    void AddDropDownItem(int id, const std::string& text, int64_t value = 0);
    int GetDropDownCount(int id) const;
    std::string GetDropDownItemText(int id, int index) const;
    int GetDropDownIndex(int id) const;  // -1 when nothing is chosen
    void SelectDropDownIndex(int id, int index);
    bool SelectDropDownValue(int id, int64_t value);  // false (and nothing chosen) when no item has it
    bool SelectDropDownText(int id, const std::string& text);
    bool GetDropDownValue(int id, int64_t* value) const;  // false when nothing is chosen

    // Date: year, month, day. Time: seconds since midnight (0..86399).
    void SetItemDate(int id, Date date);
    Date GetItemDate(int id) const;
    void SetItemTime(int id, int secondsSinceMidnight);
    int GetItemTime(int id) const;

    LListView* GetListView(int id) const;
    LTreeView* GetTreeView(int id) const;

    // ---- commands of menus, toolbar and popups (all enabled and unchecked until told)
    void EnableCommand(int command, bool on);
    bool IsCommandEnabled(int command) const;
    void CheckCommand(int command, bool on);
    bool IsCommandChecked(int command) const;
    // A context menu at the mouse; the chosen item reaches OnCommand.
    void PopupMenu(const std::vector<LMenuItem>& items);

    // ---- talking to the user (through LPrompter)
    // Returns the index of the pressed button. Enter presses defaultButton; Escape escapeButton.
    int MessageBox(const std::string& title, const std::string& text, const std::vector<std::string>& buttons = {"OK"},
                   int defaultButton = 0, int escapeButton = kEscapeAuto);
    // An error: the text with an "OK" button and the error icon.
    void ErrorBox(const std::string& title, const std::string& text);
    // Gives the control the focus and shows the text next to it.
    void ShowBalloon(int id, const std::string& text, const std::string& title = "");

    // ---- help
    // The window's help topic ("entryproperties"). F1 hands it to the help
    // viewer the program installed (without one, F1 does nothing).
    void SetHelpTopic(const std::string& topic);
    const std::string& HelpTopic() const { return helpTopic_; }
    void OpenHelp() const;
    using HelpViewer = std::function<void(const std::string& topic)>;
    static void SetHelpViewer(HelpViewer viewer);
    // The Qt property of the window's top widget that holds its help topic.
    static constexpr const char* kHelpTopicProperty = "helpTopic";

    // ---- the window itself
    QWidget* Widget() const { return top_; }
    void SetTitle(const std::string& title);
    std::string GetTitle() const;
    // Position and size are kept in the settings under this name ("X", "Y",
    // "Width", "Height", "Maximized"), list column widths under their own names.
    void SetPlacementName(const std::string& name) { placementName_ = name; }
    const std::string& PlacementName() const { return placementName_; }
    void SetInitialSize(int width, int height);  // used when nothing is saved; never smaller than the layout needs
    void Show();
    void Hide();
    bool IsShown() const;
    void Close();  // as the title bar's close button
    // Runs the window modally (through the prompter); returns what EndModal was given.
    int DoModal();
    void EndModal(int result);
    bool IsOpen() const { return open_; }
    // Another window runs modally over this one, or a menu is open: work
    // started by a timer waits (it could change what the user is answering about).
    bool IsBlockedByAnotherWindow() const;
    int ModalResult() const { return result_; }
    // Writes the position and the column widths of named lists now (also done when the window closes).
    void SaveState();

    // For LPrompter implementations: the platform's modal loop, and a plain
    // show for scripted runs.
    virtual int ExecModal();
    void ShowModeless();

protected:
    LWindow();
    // The derived form creates its Qt top-level widget and the widget that holds the controls' grid.
    void Attach(QWidget* top, QWidget* controlArea);
    QGridLayout* Grid(int group = 0) const;  // for layout tuning beyond the declarations
    // A control made by the derived form itself (dialog buttons): reachable by
    // identifier, but neither laid out nor connected by the toolkit.
    void RegisterControl(int id, QWidget* widget, LControlKind kind);
    // Widgets that follow the declared controls in the tab order (dialog buttons).
    void AppendToTabOrder(QWidget* widget) { tabTail_.push_back(widget); }
    // Changes made inside this scope do not reach OnControlChanged.
    struct Quiet {
        explicit Quiet(const LWindow& w) : window(w) { ++window.quiet_; }
        ~Quiet() { --window.quiet_; }
        const LWindow& window;
    };
    void NotifyChanged(int id);
    // Lays out, restores the saved state and runs OnInitDialog, unless already open.
    void PrepareToShow();
    virtual void OnClosing() {}  // the window is about to close (state already saved)

private:
    struct Control {
        QWidget* widget = nullptr;
        LControlKind kind = LControlKind::Label;
        QGridLayout* grid = nullptr;  // Group controls: their own grid
        LControlDecl decl;
    };
    friend class LQtTopWidgetEvents;
    const Control& At(int id) const;
    QWidget* CreateWidget(const LControlDecl& decl);
    void ConnectNotifications(int id, QWidget* widget, LControlKind kind);
    void FinishLayout();
    // Where a control stands: its group's place, then its row and column.
    std::vector<int> LayoutPlace(int id) const;
    // The controls in the order Tab visits them: as laid out on screen.
    std::vector<int> OrderOnScreen() const;
    std::vector<QGridLayout*> AllGrids() const;
    void RestoreState();
    void FocusFirstControl();
    // The top widget is asked to close (title bar, Close()); true lets it close.
    virtual bool HandleCloseRequest();

    QPointer<QWidget> top_;
    QWidget* controlArea_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::map<int, Control> controls_;
    std::vector<int> order_;
    std::vector<QWidget*> tabTail_;
    int pendingBuddy_ = 0;  // a label with a mnemonic waiting for the next control
    std::map<int, bool> commandEnabled_;
    std::map<int, bool> commandChecked_;
    std::string placementName_;
    std::string helpTopic_;
    bool helpKeyMade_ = false;
    int initialWidth_ = 0, initialHeight_ = 0;
    bool layoutFinished_ = false;
    bool open_ = false;
    bool showMaximized_ = false;
    int result_ = IDCANCEL;
    QEventLoop* loop_ = nullptr;
    mutable int quiet_ = 0;

    // A command's enabled state or check mark changed (menus and toolbars follow).
    virtual void CommandStateChanged(int /*command*/) {}
};
