#pragma once

// Command and control identifiers of the main window. The same number means
// the same operation wherever it is raised: menu, toolbar, context menu,
// status menu or a control's notification.

// Controls (and the commands their notifications become).
constexpr int kShowCompletedCheck = 102;
constexpr int kShowClosedCheck = 103;
constexpr int kTaskTree = 101;
constexpr int kAccountsDropDown = 162;
constexpr int kDayAccountDropDown = 207;
constexpr int kDayDate = 204;
constexpr int kPreviousDayButton = 205;
constexpr int kNextDayButton = 206;
constexpr int kDayList = 211;
constexpr int kStopButton = 301;
constexpr int kStartButton = 302;
// Controls without a command of their own.
constexpr int kTasksLabel = 100;
constexpr int kAccountsLabel = 161;
constexpr int kDayAccountLabel = 201;
constexpr int kWeekdayLabel = 203;
constexpr int kDayTotalLabel = 212;
constexpr int kStatusText = 311;
constexpr int kElapsedDisplay = 312;
constexpr int kRunningGroup = 90;
constexpr int kTasksGroup = 91;
constexpr int kDayGroup = 92;
// The bar that offers the choices after the return from an idle stop.
constexpr int kIdleReturnGroup = 93;
constexpr int kIdleReturnText = 313;
constexpr int kKeepIdleTimeButton = 314;
constexpr int kResumeAfterIdleButton = 315;
constexpr int kDropIdleTimeButton = 316;

// Commands.
constexpr int kCmdOpenMainWindow = 1007;
constexpr int kCmdReportView = 1041;
constexpr int kCmdReportCsv = 1042;
constexpr int kCmdCreateInvoice = 1043;
constexpr int kCmdBackup = 1044;
constexpr int kCmdRestore = 1045;
constexpr int kCmdPrintTimeSheet = 1046;
constexpr int kCmdPreferences = 2001;
constexpr int kCmdNewBaseTask = 3001;
constexpr int kCmdNewSubTask = 3002;
constexpr int kCmdNewTaskPopup = 3003;
constexpr int kCmdMarkComplete = 3011;
constexpr int kCmdMarkClosed = 3012;
constexpr int kCmdDeleteTask = 3013;
constexpr int kCmdEditTask = 3031;
constexpr int kCmdStartSelected = 3041;
constexpr int kCmdStartCurrent = 3042;
constexpr int kCmdStopTask = 3043;
constexpr int kCmdTaskContextMenu = 3081;
constexpr int kCmdTaskSelectionChanged = 3082;
constexpr int kCmdNewEntry = 4001;
constexpr int kCmdEditEntry = 4002;
constexpr int kCmdDeleteEntry = 4004;
constexpr int kCmdDayDateChanged = 4071;
constexpr int kCmdEntryContextMenu = 4081;
constexpr int kCmdEntrySelectionChanged = 5000;
constexpr int kCmdNewAccount = 6001;
constexpr int kCmdListAccounts = 6002;
constexpr int kCmdAccountChanged = 6003;
constexpr int kCmdDayAccountChanged = 6007;
constexpr int kCmdQuit = 801;
constexpr int kCmdCloseToTray = 802;
// The status menu's task items.
constexpr int kFirstStatusMenuTask = 8001;
constexpr int kLastStatusMenuTask = 8999;
