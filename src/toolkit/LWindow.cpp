/*
 * Builds windows whose controls are declared by id and grid cell, and runs them modeless or modal.
 * AddControl creates the Qt widget, places it in the window's grid or in a group's grid, records
 * it in controls_ and order_, and connects its change signal to NotifyChanged, or a button's click
 * to OnCommand. Accessors find a control by id through At and act according to the widget's actual
 * Qt type, under a Quiet guard so programmatic changes are not reported. Show and DoModal go
 * through PrepareToShow, which finishes layout and tab order once, restores saved sizes and calls
 * OnInitDialog; EndModal saves state, calls OnClosing and ends the modal loop.
 */
#include "toolkit/LWindow.h"

#include "toolkit/LListView.h"
#include "toolkit/LMnemonic.h"
#include "toolkit/LQtText.h"
#include "toolkit/LTimeField.h"
#include "toolkit/LTreeView.h"
#include "toolkit/LWindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimeEdit>
#include <algorithm>
#include <cstdio>

// Routes the top-level widget's close requests to its LWindow.
class LQtTopWidgetEvents : public QObject {
public:
    // The filter is parented to the top widget, so it is destroyed along with it.
    LQtTopWidgetEvents(LWindow& window, QObject* parent) : QObject(parent), window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only close events on the top widget while the window is open are intercepted; when
        // HandleCloseRequest refuses, the event is ignored and consumed so the window stays.
        if (watched == window_.top_ && event->type() == QEvent::Close && window_.open_) {
            if (!window_.HandleCloseRequest()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    LWindow& window_;
};

namespace {

// "&&" stands for a literal ampersand and is skipped; a '&' in the last position is not a
// mnemonic. "Save && &Quit" gives true, "A&&B" gives false.
bool HasMnemonic(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return true;
        ++i;
    }
    return false;
}

// Tall controls get a stretching row and top-aligned labels beside them in FinishLayout.
bool IsTall(LControlKind kind) {
    return kind == LControlKind::ListView || kind == LControlKind::TreeView || kind == LControlKind::MultiLineEdit;
}

// A control of these kinds in a single column makes that column take spare width in FinishLayout.
bool StretchesAcross(LControlKind kind) {
    switch (kind) {
        case LControlKind::Edit:
        case LControlKind::MultiLineEdit:
        case LControlKind::DropDown:
        case LControlKind::ListView:
        case LControlKind::TreeView:
        case LControlKind::Group:
        case LControlKind::ProgressBar: return true;
        default: return false;
    }
}

// Tab leaves a date or time field, as in every other control, instead of
// walking its day/month/year sections (the arrow keys do that).
template <class Edit>
class LeaveOnTab : public Edit {
public:
    using Edit::Edit;

protected:
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): passing over QDateTimeEdit is the point
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// The locale's short date format is widened to a four-digit year, e.g. "M/d/yy" becomes
// "M/d/yyyy"; the check stops a format already holding "yyyy" from growing to eight y's.
QString DateFormat() {
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

}  // namespace

LWindow::LWindow() = default;

// State is saved while the widgets still exist, and only if the window is still open, since
// EndModal has saved it otherwise.
LWindow::~LWindow() {
    if (open_) SaveState();
    delete top_.data();
}

// Must run before any control is added: AddControl and CreateWidget use grid_ and controlArea_.
void LWindow::Attach(QWidget* top, QWidget* controlArea) {
    top_ = top;
    controlArea_ = controlArea;
    grid_ = new QGridLayout(controlArea);
    top->installEventFilter(new LQtTopWidgetEvents(*this, top));
}

// ---- controls

void LWindow::AddControls(std::initializer_list<LControlDecl> controls) {
    for (const LControlDecl& control : controls) AddControl(control);
}

// A control inside a group needs the group declared first, since Grid and CreateWidget look the
// group up by id.
void LWindow::AddControl(const LControlDecl& decl) {
    QGridLayout* grid = Grid(decl.group);
    QWidget* widget = CreateWidget(decl);
    // The object name is "control" followed by the id, e.g. "control1001".
    widget->setObjectName(QStringLiteral("control%1").arg(decl.id));
    Control control{widget, decl.kind, nullptr, decl};
    if (decl.kind == LControlKind::Group) control.grid = new QGridLayout(widget);
    controls_[decl.id] = control;
    order_.push_back(decl.id);
    grid->addWidget(widget, decl.row, decl.column, decl.rowSpan, decl.columnSpan);

    // A widget that can take focus by Tab is the kind that can serve as a label's buddy.
    const bool focusable = widget->focusPolicy() & Qt::TabFocus;
    // A label with a mnemonic waits for the next focusable control declared after it; controls
    // without Tab focus in between are passed over. The buddy then gets focus from the label's Alt
    // key.
    if (pendingBuddy_ && focusable) {
        static_cast<QLabel*>(At(pendingBuddy_).widget)->setBuddy(widget);
        pendingBuddy_ = 0;
    }
    // Set after the buddy check, so a label is never its own buddy.
    if (decl.kind == LControlKind::Label && HasMnemonic(decl.caption)) pendingBuddy_ = decl.id;
    ConnectNotifications(decl.id, widget, decl.kind);
}

// Widgets are parented to their group box or to the control area; captions pass through
// ToQtDisplay, so "\r\n" shows as "\n".
QWidget* LWindow::CreateWidget(const LControlDecl& decl) {
    QWidget* parent = decl.group ? At(decl.group).widget : controlArea_;
    const QString caption = ToQtDisplay(decl.caption);
    const bool readOnly = decl.flags & kControlReadOnly;
    switch (decl.kind) {
        case LControlKind::Label: {
            auto* label = new QLabel(caption, parent);
            // Plain text format shows any markup in the caption as typed.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(decl.flags & kControlWrap);
            label->setAlignment((decl.flags & kControlAlignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            return label;
        }
        case LControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(readOnly);
            if (decl.flags & kControlPassword) edit->setEchoMode(QLineEdit::Password);
            if (decl.flags & kControlAlignRight) edit->setAlignment(Qt::AlignRight);
            return edit;
        }
        case LControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(readOnly);
            edit->setTabChangesFocus(true);
            return edit;
        }
        case LControlKind::Number: {
            auto* spin = new QSpinBox(parent);
            // The default range is 0 to 999999; SetItemRange changes it.
            spin->setRange(0, 999999);
            spin->setReadOnly(readOnly);
            return spin;
        }
        case LControlKind::Check: return new QCheckBox(caption, parent);
        case LControlKind::Radio: return new QRadioButton(caption, parent);
        case LControlKind::Button: return new QPushButton(caption, parent);
        case LControlKind::DropDown: return new QComboBox(parent);
        case LControlKind::Date: {
            auto* date = new LeaveOnTab<QDateEdit>(parent);
            date->setCalendarPopup(true);
            date->setDisplayFormat(DateFormat());
            return date;
        }
        case LControlKind::Time: return new LTimeField(parent);
        // List and tree views get no parent here; adding them to the grid makes them children of
        // the grid's widget.
        case LControlKind::ListView: return new LListView(*this, decl.id, decl.flags & kControlMultiSelect);
        case LControlKind::TreeView: return new LTreeView(*this, decl.id);
        case LControlKind::Group: return new QGroupBox(caption, parent);
        case LControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            // 0 to 1000 matches the range SetItemBusy restores when a bar stops being busy.
            bar->setRange(0, 1000);
            bar->setTextVisible(false);
            return bar;
        }
    }
    // Only reached for a kind the switch does not list; an empty widget keeps AddControl from
    // getting null.
    return new QWidget(parent);
}

// Value signals also fire for changes made in code, which is why the setters raise Quiet. Check
// and radio buttons use clicked, which setChecked does not emit, so CheckItem needs no Quiet.
void LWindow::ConnectNotifications(int id, QWidget* widget, LControlKind kind) {
    auto changed = [this, id] { NotifyChanged(id); };
    switch (kind) {
        case LControlKind::Edit:
            QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, changed);
            break;
        case LControlKind::MultiLineEdit:
            QObject::connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::textChanged, changed);
            break;
        case LControlKind::Number:
            QObject::connect(static_cast<QSpinBox*>(widget), &QSpinBox::valueChanged, changed);
            break;
        case LControlKind::Check:
        case LControlKind::Radio:
            QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, changed);
            break;
        case LControlKind::Button:
            // A button reports a command with its own id instead of a change.
            QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, [this, id] { OnCommand(id); });
            break;
        case LControlKind::DropDown:
            QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::currentIndexChanged, changed);
            break;
        case LControlKind::Date:
        case LControlKind::Time:
            QObject::connect(static_cast<QDateTimeEdit*>(widget), &QDateTimeEdit::dateTimeChanged, changed);
            break;
        default: break;
    }
}

void LWindow::NotifyChanged(int id) {
    // quiet_ is above zero while a Quiet guard exists, so changes made through the setters never
    // reach OnControlChanged.
    if (quiet_ == 0) OnControlChanged(id);
}

// An unknown id is reported on stderr, and a shared empty Control with no widget and no grid is
// returned, so accessors that test the widget do nothing.
const LWindow::Control& LWindow::At(int id) const {
    static const Control kMissing{};
    auto found = controls_.find(id);
    if (found != controls_.end()) return found->second;
    std::fprintf(stderr, "toolkit: window \"%s\" has no control %d\n", GetTitle().c_str(), id);
    return kMissing;
}

void LWindow::SetColumnStretch(int column, int stretch, int group) { Grid(group)->setColumnStretch(column, stretch); }

void LWindow::SetRowStretch(int row, int stretch, int group) { Grid(group)->setRowStretch(row, stretch); }

bool LWindow::HasItem(int id) const { return controls_.count(id) != 0; }

QWidget* LWindow::GetItem(int id) const { return At(id).widget; }

// Walks up from the widget, so a widget nested inside a control maps to that control's id; the
// walk stops at the top widget and gives 0 when nothing matches.
int LWindow::GetItemId(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        for (const auto& [id, control] : controls_)
            if (control.widget == widget) return id;
        if (widget == top_) break;
    }
    return 0;
}

// For widgets made outside AddControl: they are not in order_, so they take no part in layout
// stretching, tab order or first focus.
void LWindow::RegisterControl(int id, QWidget* widget, LControlKind kind) {
    controls_[id] = Control{widget, kind, nullptr, LControlDecl{id, kind}};
}

// Group 0 is the window's own grid; otherwise the group's grid, which is null when the id is not a
// Group.
QGridLayout* LWindow::Grid(int group) const { return group ? At(group).grid : grid_; }

// The window's grid comes first, then each group's grid in id order.
std::vector<QGridLayout*> LWindow::AllGrids() const {
    std::vector<QGridLayout*> grids{grid_};
    for (const auto& [id, control] : controls_)
        if (control.grid) grids.push_back(control.grid);
    return grids;
}

// Casts are tried in order; QAbstractButton covers check boxes, radio buttons and push buttons. A
// number box gives its value in decimal; dates, times and views give an empty string.
std::string LWindow::GetItemText(int id) const {
    QWidget* w = At(id).widget;
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQt(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQt(edit->text());
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return FromQt(text->toPlainText());
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return std::to_string(spin->value());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQt(button->text());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQt(combo->currentText());
    if (auto* group = qobject_cast<QGroupBox*>(w)) return FromQt(group->title());
    return {};
}

// A label shows "\r\n" as "\n" but a line edit keeps it; a number box reads non-numeric text as 0;
// a drop-down selects the exact matching item and has no selection when none matches.
void LWindow::SetItemText(int id, const std::string& text) {
    Quiet quiet(*this);
    QWidget* w = At(id).widget;
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(ToQtDisplay(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(ToQt(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(ToQt(text));
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(ToQt(text).toInt());
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(ToQt(text));
    else if (qobject_cast<QComboBox*>(w))
        SelectDropDownText(id, text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(ToQt(text));
}

void LWindow::SetItemPlaceholder(int id, const std::string& text) {
    QWidget* w = At(id).widget;
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setPlaceholderText(ToQt(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlaceholderText(ToQt(text));
}

void LWindow::SetItemToolTip(int id, const std::string& text) {
    if (QWidget* w = At(id).widget) w->setToolTip(ToQt(text));
}

// The shortcut is appended to any tooltip in native text, e.g. tip "Save" with "Ctrl+S" becomes
// "Save (Ctrl+S)". A later SetItemToolTip replaces the whole tooltip, suffix included.
void LWindow::SetItemShortcut(int id, const std::string& key) {
    auto* button = qobject_cast<QAbstractButton*>(At(id).widget);
    if (!button) return;
    const QKeySequence sequence(ToQt(key));
    button->setShortcut(sequence);
    const QString shown = sequence.toString(QKeySequence::NativeText);
    const QString tip = button->toolTip();
    button->setToolTip(tip.isEmpty() ? shown : QStringLiteral("%1 (%2)").arg(tip, shown));
}

void LWindow::EnableItem(int id, bool on) {
    if (QWidget* w = At(id).widget) w->setEnabled(on);
}

bool LWindow::IsItemEnabled(int id) const {
    QWidget* w = At(id).widget;
    return w && w->isEnabled();
}

void LWindow::ShowItem(int id, bool on) {
    if (QWidget* w = At(id).widget) w->setVisible(on);
}

bool LWindow::IsItemShown(int id) const {
    QWidget* w = At(id).widget;
    // isHidden rather than isVisible, so a control reads as shown before its window is on screen.
    return w && !w->isHidden();
}

void LWindow::CheckItem(int id, bool on) {
    if (auto* button = qobject_cast<QAbstractButton*>(At(id).widget)) button->setChecked(on);
}

bool LWindow::IsItemChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(At(id).widget);
    return button && button->isChecked();
}

void LWindow::SetFocusItem(int id) {
    if (QWidget* w = At(id).widget) w->setFocus(Qt::OtherFocusReason);
}

// focusWidget is the top widget's last focused child even while the window is not active.
int LWindow::GetFocusItem() const { return top_ ? GetItemId(top_->focusWidget()) : 0; }

void LWindow::SetItemInt(int id, int value) {
    Quiet quiet(*this);
    QWidget* w = At(id).widget;
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value);
    else if (auto* bar = qobject_cast<QProgressBar*>(w))
        bar->setValue(value);
}

int LWindow::GetItemInt(int id) const {
    QWidget* w = At(id).widget;
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return spin->value();
    if (auto* bar = qobject_cast<QProgressBar*>(w)) return bar->value();
    return 0;
}

void LWindow::SetItemRange(int id, int minimum, int maximum) {
    Quiet quiet(*this);
    QWidget* w = At(id).widget;
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setRange(minimum, maximum);
    else if (auto* bar = qobject_cast<QProgressBar*>(w))
        bar->setRange(minimum, maximum);
}

void LWindow::SetItemBusy(int id, bool busy) {
    // A range of 0 to 0 makes the bar show a busy indicator; ending busy restores 0 to 1000 and
    // keeps the value.
    if (auto* bar = qobject_cast<QProgressBar*>(At(id).widget)) bar->setRange(0, busy ? 0 : 1000);
}

// ---- drop-downs

namespace {
QComboBox* AsComboBox(QWidget* w) { return qobject_cast<QComboBox*>(w); }
}  // namespace

void LWindow::ClearDropDown(int id) {
    Quiet quiet(*this);
    if (QComboBox* combo = AsComboBox(At(id).widget)) combo->clear();
}

void LWindow::AddDropDownItem(int id, const std::string& text, int64_t value) {
    Quiet quiet(*this);
    if (QComboBox* combo = AsComboBox(At(id).widget)) {
        combo->addItem(ToQt(text), QVariant::fromValue<qlonglong>(value));
        // QComboBox selects the first item added, so it is unselected again; the guard keeps that
        // change from being reported.
        if (combo->count() == 1) combo->setCurrentIndex(-1);  // nothing chosen until told
    }
}

int LWindow::GetDropDownCount(int id) const {
    QComboBox* combo = AsComboBox(At(id).widget);
    return combo ? combo->count() : 0;
}

std::string LWindow::GetDropDownItemText(int id, int index) const {
    QComboBox* combo = AsComboBox(At(id).widget);
    return combo ? FromQt(combo->itemText(index)) : std::string();
}

int LWindow::GetDropDownIndex(int id) const {
    QComboBox* combo = AsComboBox(At(id).widget);
    return combo ? combo->currentIndex() : -1;
}

void LWindow::SelectDropDownIndex(int id, int index) {
    Quiet quiet(*this);
    if (QComboBox* combo = AsComboBox(At(id).widget)) combo->setCurrentIndex(index);
}

bool LWindow::SelectDropDownValue(int id, int64_t value) {
    QComboBox* combo = AsComboBox(At(id).widget);
    // Values are stored as qlonglong, so the search must use the same type; no match gives -1,
    // which clears the selection and returns false.
    const int index = combo ? combo->findData(QVariant::fromValue<qlonglong>(value)) : -1;
    SelectDropDownIndex(id, index);
    return index >= 0;
}

bool LWindow::SelectDropDownText(int id, const std::string& text) {
    QComboBox* combo = AsComboBox(At(id).widget);
    // The match is exact and case-sensitive; no match clears the selection.
    const int index = combo ? combo->findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    SelectDropDownIndex(id, index);
    return index >= 0;
}

bool LWindow::GetDropDownValue(int id, int64_t* value) const {
    QComboBox* combo = AsComboBox(At(id).widget);
    // On false, *value is left as it was.
    if (!combo || combo->currentIndex() < 0) return false;
    *value = combo->currentData().toLongLong();
    return true;
}

// ---- dates and times

void LWindow::SetItemDate(int id, Date date) {
    Quiet quiet(*this);
    if (auto* edit = qobject_cast<QDateEdit*>(At(id).widget)) edit->setDate(QDate(date.year, date.month, date.day));
}

Date LWindow::GetItemDate(int id) const {
    auto* edit = qobject_cast<QDateEdit*>(At(id).widget);
    if (!edit) return {};
    const QDate date = edit->date();
    return {date.year(), date.month(), date.day()};
}

void LWindow::SetItemTime(int id, int secondsSinceMidnight) {
    Quiet quiet(*this);
    // Wraps any count into 0 to 86399: -60 gives (-60 + 86400) % 86400 = 86340, i.e. 23:59:00, and
    // 90000 gives 3600, i.e. 01:00:00.
    const int seconds = ((secondsSinceMidnight % 86400) + 86400) % 86400;
    if (auto* edit = qobject_cast<QTimeEdit*>(At(id).widget)) edit->setTime(QTime(0, 0).addSecs(seconds));
}

int LWindow::GetItemTime(int id) const {
    auto* edit = qobject_cast<QTimeEdit*>(At(id).widget);
    // A control that is no time field gives 0, the same as midnight.
    return edit ? QTime(0, 0).secsTo(edit->time()) : 0;
}

// The cast gives null when the control is not of that view type.
LListView* LWindow::GetListView(int id) const { return dynamic_cast<LListView*>(At(id).widget); }

LTreeView* LWindow::GetTreeView(int id) const { return dynamic_cast<LTreeView*>(At(id).widget); }

// ---- commands

void LWindow::EnableCommand(int command, bool on) {
    // After recording the state, CommandStateChanged is called with the command.
    commandEnabled_[command] = on;
    CommandStateChanged(command);
}

bool LWindow::IsCommandEnabled(int command) const {
    auto found = commandEnabled_.find(command);
    // A command never set counts as enabled, while at 985 one never set counts as unchecked.
    return found == commandEnabled_.end() || found->second;
}

void LWindow::CheckCommand(int command, bool on) {
    commandChecked_[command] = on;
    CommandStateChanged(command);
}

bool LWindow::IsCommandChecked(int command) const {
    auto found = commandChecked_.find(command);
    return found != commandChecked_.end() && found->second;
}

void LWindow::PopupMenu(const std::vector<LMenuItem>& items) {
    // A popup that returns 0 sends no command.
    if (const int command = LPrompter::Current().PopupMenu(*this, items)) OnCommand(command);
}

// ---- talking to the user

int LWindow::MessageBox(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                        int defaultButton, int escapeButton) {
    return LMessageBox(this, title, text, buttons, defaultButton, escapeButton);
}

bool LWindow::IsBlockedByAnotherWindow() const {
    const QWidget* modal = QApplication::activeModalWidget();
    // Blocked when a modal widget other than this window, or any popup, is active.
    return (modal && modal != top_) || QApplication::activePopupWidget();
}

void LWindow::ErrorBox(const std::string& title, const std::string& text) { LErrorBox(this, title, text); }

void LWindow::ShowBalloon(int id, const std::string& text, const std::string& title) {
    // The control gets focus before the balloon is shown for it.
    SetFocusItem(id);
    LPrompter::Current().Balloon(*this, id, title, text);
}

// ---- help

namespace {
LWindow::HelpViewer& InstalledHelpViewer() {
    // One viewer, made on first use, serves every window.
    static LWindow::HelpViewer viewer;
    return viewer;
}
}  // namespace

void LWindow::SetHelpViewer(HelpViewer viewer) { InstalledHelpViewer() = std::move(viewer); }

void LWindow::SetHelpTopic(const std::string& topic) {
    helpTopic_ = topic;
    // Also on the window itself, for help keys handled outside the toolkit.
    if (top_) top_->setProperty(kHelpTopicProperty, ToQt(topic));
    // The help key is made once per window, on the first call after Attach; later calls only
    // change the topic.
    if (helpKeyMade_ || !top_) return;
    helpKeyMade_ = true;
    auto* key = new QShortcut(QKeySequence::HelpContents, top_);
    QObject::connect(key, &QShortcut::activated, [this] { OpenHelp(); });
}

void LWindow::OpenHelp() const {
    // Nothing happens without an installed viewer or a topic.
    if (InstalledHelpViewer() && !helpTopic_.empty()) InstalledHelpViewer()(helpTopic_);
}

// ---- the window

void LWindow::SetTitle(const std::string& title) {
    if (top_) top_->setWindowTitle(ToQt(title));
}

std::string LWindow::GetTitle() const { return top_ ? FromQt(top_->windowTitle()) : std::string(); }

void LWindow::SetInitialSize(int width, int height) {
    initialWidth_ = width;
    initialHeight_ = height;
}

void LWindow::Show() {
    // PrepareToShow does nothing when the window is already open; RestoreState inside it decides
    // whether to show maximized.
    PrepareToShow();
    if (showMaximized_)
        top_->showMaximized();
    else
        top_->show();
    top_->activateWindow();
}

void LWindow::ShowModeless() { Show(); }

void LWindow::Hide() {
    if (top_) top_->hide();
}

bool LWindow::IsShown() const { return top_ && top_->isVisible(); }

void LWindow::Close() {
    if (top_) top_->close();
}

int LWindow::DoModal() {
    PrepareToShow();
    // The prompter runs the modal loop; ExecModal is one way to run it.
    return LPrompter::Current().RunModal(*this);
}

int LWindow::ExecModal() {
    top_->setWindowModality(Qt::ApplicationModal);
    Show();
    // OnInitDialog, run during Show, may already have ended the window; the loop is entered only
    // while it is still open, and EndModal exits it.
    if (open_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    top_->setWindowModality(Qt::NonModal);
    // result_ is IDCANCEL unless EndModal stored another value.
    return result_;
}

void LWindow::EndModal(int result) {
    // The result is stored even when the window is already closed, but saving, OnClosing and
    // hiding happen only once per opening.
    result_ = result;
    if (!open_) return;
    SaveState();
    OnClosing();
    // Cleared before hiding, so the close filter no longer intercepts the window.
    open_ = false;
    // A top widget that is not itself a window, such as one embedded in another window, is left
    // visible.
    if (top_ && top_->isWindow()) top_->hide();
    if (loop_) loop_->exit(result);
}

bool LWindow::HandleCloseRequest() {
    if (!OnClose()) return false;
    // Closing by the window's close box counts as cancel.
    EndModal(IDCANCEL);
    return true;
}

void LWindow::SaveState() {
    if (!top_) return;
    // Placement is saved only for windows given a placement name; list views save their column
    // widths either way.
    if (!placementName_.empty()) SaveWindowPlacement(*top_, placementName_);
    for (const auto& [id, control] : controls_)
        if (auto* list = dynamic_cast<LListView*>(control.widget)) list->SaveColumnWidths();
}

void LWindow::RestoreState() {
    for (const auto& [id, control] : controls_)
        if (auto* list = dynamic_cast<LListView*>(control.widget)) list->RestoreColumnWidths();
    // The window is brought to its natural size first, then to the initial size if set, fitted to
    // the primary screen but never below the minimum size hint.
    top_->adjustSize();
    if (initialWidth_ > 0 && initialHeight_ > 0)
        top_->resize(FitToPrimaryScreen(QSize(initialWidth_, initialHeight_)).expandedTo(top_->minimumSizeHint()));
    // A saved placement overrides the size chosen above; its result decides whether Show
    // maximizes.
    showMaximized_ = !placementName_.empty() && RestoreWindowPlacement(*top_, placementName_);
}

void LWindow::PrepareToShow() {
    // Runs once per opening; open_ stays true until EndModal.
    if (open_) return;
    FinishLayout();
    RestoreState();
    open_ = true;
    // The result starts as IDCANCEL, so a window closed without an explicit result reports cancel.
    result_ = IDCANCEL;
    OnInitDialog();
    // Only when OnInitDialog set no focus does the first control get it.
    if (!GetFocusItem()) FocusFirstControl();
}

void LWindow::FocusFirstControl() {
    for (int id : OrderOnScreen()) {
        QWidget* w = controls_[id].widget;
        // isHidden is used because the window may not be on screen yet; the first control in
        // screen order that takes Tab focus, is enabled and is not hidden wins.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->isHidden()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void LWindow::FinishLayout() {
    // Runs once per window, even when it is opened again.
    if (layoutFinished_) return;
    layoutFinished_ = true;
    // A label whose mnemonic never found a focusable control after it shows its text with the
    // mnemonic removed.
    if (pendingBuddy_) {  // a mnemonic with nothing after it to focus: show the plain text
        auto* label = static_cast<QLabel*>(At(pendingBuddy_).widget);
        label->setText(ToQt(StripMnemonic(FromQt(label->text()))));
    }
    std::map<std::pair<QGridLayout*, int>, bool> rowIsTall;
    for (int id : order_) {
        const Control& c = controls_[id];
        QGridLayout* grid = Grid(c.decl.group);
        // Only a control in a single column widens that column; one that spans columns, or has
        // kControlNoStretch, does not.
        if (StretchesAcross(c.kind) && c.decl.columnSpan == 1 && !(c.decl.flags & kControlNoStretch))
            grid->setColumnStretch(c.decl.column, 1);
        if (IsTall(c.kind)) {
            // A tall control's last row takes spare height, and every row it covers is marked: at
            // row 2 with a span of 3, rows 2, 3 and 4 are marked and row 4 stretches.
            const int lastRow = c.decl.row + c.decl.rowSpan - 1;
            grid->setRowStretch(lastRow, 1);
            for (int row = c.decl.row; row <= lastRow; ++row) rowIsTall[{grid, row}] = true;
        }
    }
    for (QGridLayout* grid : AllGrids()) {
        bool anyColumnStretches = false;
        for (int column = 0; column < grid->columnCount(); ++column)
            anyColumnStretches |= grid->columnStretch(column) > 0;
        // With no stretching column, the spare width goes to an empty column after the last one: a
        // three-column grid gets its stretch at column 3.
        if (!anyColumnStretches) grid->setColumnStretch(grid->columnCount(), 1);  // natural widths, at the left
    }
    bool anyRowStretches = false;
    // Only the window's own grid gets a spare row; group grids keep their rows as they are.
    for (int row = 0; row < grid_->rowCount(); ++row) anyRowStretches |= grid_->rowStretch(row) > 0;
    if (!anyRowStretches) grid_->setRowStretch(grid_->rowCount(), 1);  // keep the controls at the top
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* w) {
        // Controls without Tab focus are left out, and each focusable control is linked after the
        // previous one.
        if (!(w->focusPolicy() & Qt::TabFocus)) return;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    };
    for (int id : order_) {
        const Control& c = controls_[id];
        // A label in a row covered by a tall control is aligned to the top, keeping its horizontal
        // alignment.
        if (c.kind == LControlKind::Label && rowIsTall[{Grid(c.decl.group), c.decl.row}])
            static_cast<QLabel*>(c.widget)->setAlignment(
                (static_cast<QLabel*>(c.widget)->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    }
    for (int id : OrderOnScreen()) chain(controls_[id].widget);
    // Widgets in tabTail_ follow all the controls in tab order.
    for (QWidget* w : tabTail_) chain(w);
}

std::vector<int> LWindow::LayoutPlace(int id) const {
    const Control& c = controls_.at(id);
    // The place is the path through enclosing groups: a control at row 1, column 2 of a group
    // standing at row 3, column 0 gives {3, 0, 1, 2}, which sorts after the group's {3, 0} and
    // before {3, 1}. A group id that is not registered is ignored.
    std::vector<int> place =
        c.decl.group && controls_.count(c.decl.group) ? LayoutPlace(c.decl.group) : std::vector<int>();
    place.push_back(c.decl.row);
    place.push_back(c.decl.column);
    return place;
}

std::vector<int> LWindow::OrderOnScreen() const {
    // Row by row, left to right, a group's controls where the group stands;
    // controls in the same cell keep their declaration order.
    std::vector<int> order = order_;
    // stable_sort keeps declaration order for controls in the same cell.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return LayoutPlace(a) < LayoutPlace(b); });
    return order;
}
