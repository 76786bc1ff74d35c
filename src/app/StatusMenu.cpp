/*
 * Builds the tray icon's menu as one flat list of items in which LMenuBegin and LMenuEnd pairs
 * bracket the submenus. BuildStatusMenu asks a StartSubmenuBuilder for the base tasks it offers,
 * then lets it walk the task tree depth first. Each offered task with offered children becomes a
 * nested submenu, and each other offered task becomes a numbered command recorded in
 * taskOfCommand. The builder's set of entered IDs and its command counter last for the whole walk,
 * so one builder serves one menu.
 */
#include "app/StatusMenu.h"

#include "app/MainCommands.h"

#include <algorithm>
#include <set>
#include <strings.h>

bool TaskBelongsToAccount(const TaskInfo& task, const std::string& chosenAccount) {
    // A task with an empty account counts only under the default account's name.
    return task.account == chosenAccount || (chosenAccount == kDefaultAccount && task.account.empty());
}

std::vector<const TaskInfo*> ChildTasks(const TaskIndex& tasks, const std::string& parentId) {
    // For an empty parent, every task in Tasks() is scanned and those without a parent are kept,
    // in the order Tasks() gives them.
    if (!parentId.empty()) return tasks.ChildrenOf(parentId);
    std::vector<const TaskInfo*> baseTasks;
    for (const TaskInfo& task : tasks.Tasks())
        if (task.parent.empty()) baseTasks.push_back(&task);
    return baseTasks;
}

void SortByName(std::vector<const TaskInfo*>& tasks) {
    // The stable sort keeps tasks whose names differ only in letter case in their incoming order.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskInfo* a, const TaskInfo* b) {
        return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
    });
}

std::string PlainMenuLabel(const std::string& text) {
    std::string label;
    for (char c : text) {
        // Each '&' is written twice, so "R&D" becomes "R&&D".
        if (c == '&') label += '&';
        label += c;
    }
    return label;
}

namespace {

class StartSubmenuBuilder {
public:
    StartSubmenuBuilder(const TaskIndex& tasks, const std::string& account, StatusMenu& menu)
        : tasks_(tasks), account_(account), menu_(menu) {}

    // The offered children of the parent (base tasks for an empty parent).
    std::vector<const TaskInfo*> Offered(const std::string& parent) {
        std::vector<const TaskInfo*> offered;
        // A task is dropped with its whole subtree when it is complete, closed, of another
        // account, or already entered earlier in the walk.
        for (const TaskInfo* task : ChildTasks(tasks_, parent))
            if (!task->complete && !task->closed && TaskBelongsToAccount(*task, account_) &&
                visiting_.count(task->id) == 0)
                offered.push_back(task);
        SortByName(offered);
        return offered;
    }

    void Add(const std::vector<const TaskInfo*>& offered) {
        for (const TaskInfo* task : offered) {
            visiting_.insert(task->id);  // parent links that loop are followed once
            // The children are filtered the same way, so a task whose children are all left out
            // becomes a plain item rather than an empty submenu.
            std::vector<const TaskInfo*> children = Offered(task->id);
            if (children.empty()) {
                menu_.items.push_back({next_, PlainMenuLabel(task->name), ""});
                menu_.taskOfCommand[next_] = task->id;
                // Once the counter reaches kLastStatusMenuTask it stops, so later items share that
                // number and taskOfCommand keeps only the last task given it.
                if (next_ < kLastStatusMenuTask) ++next_;
            } else {
                menu_.items.push_back(LMenuBegin(PlainMenuLabel(task->name)));
                Add(children);
                menu_.items.push_back(LMenuEnd());
            }
        }
    }

private:
    const TaskIndex& tasks_;
    // Held by reference, so the account string must outlive the builder, as it does inside
    // BuildStatusMenu.
    const std::string& account_;
    StatusMenu& menu_;
    // IDs entered so far; they are never removed, so a task reachable twice is listed only once.
    std::set<std::string> visiting_;
    int next_ = kFirstStatusMenuTask;
};

}  // namespace

StatusMenu BuildStatusMenu(const TaskIndex& tasks, const StatusMenuState& state) {
    StatusMenu menu;
    menu.items.push_back({kCmdOpenMainWindow, "&Open Stintwise Time Sheet", ""});
    menu.items.push_back(LMenuSeparator());
    StartSubmenuBuilder builder(tasks, state.chosenAccount, menu);
    const std::vector<const TaskInfo*> baseTasks = builder.Offered("");
    const bool taskSubmenu = !baseTasks.empty();
    if (taskSubmenu) {
        menu.items.push_back(LMenuBegin("Start"));
        builder.Add(baseTasks);
        menu.items.push_back(LMenuEnd());
    }
    if (!state.currentTaskId.empty()) {
        const std::string name = PlainMenuLabel(state.currentFullName);
        // A running current task offers Stop, otherwise Start, each followed by the task's full
        // name with '&' doubled.
        menu.items.push_back(state.taskActive ? LMenuItem{kCmdStopTask, "Stop " + name, ""}
                                              : LMenuItem{kCmdStartCurrent, "Start " + name, ""});
    }
    // The separator follows only when the Start submenu was added; without it, the current-task
    // item, if any, sits right above the exit items.
    if (taskSubmenu) menu.items.push_back(LMenuSeparator());
    menu.items.push_back({kCmdCloseToTray, "Exit (Close to Tray)", ""});
    menu.items.push_back({kCmdQuit, "Exit (Turn Off)", ""});
    return menu;
}
