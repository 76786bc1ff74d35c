#pragma once

// LPropertySheet: a dialog of tabbed pages (the preferences). Each page is an
// LPropertyPage with controls of its own (LWindow.h); the sheet's OK asks
// every page, in order, to check and store its values.
//
//     class GeneralPage : public LPropertyPage {
//         GeneralPage() : LPropertyPage("General") { AddControls({...}); }
//         void OnInitDialog() override;   // load the controls
//         bool OnApply() override;        // check and store; false keeps the sheet open on this page
//     };
//     LPropertySheet sheet(&mainWindow, "Stintwise Time Sheet Preferences");
//     GeneralPage general;  RegionalPage other;
//     sheet.AddPage(general);
//     sheet.AddPage(other);
//     sheet.DoModal();
#include "toolkit/LDialog.h"

#include <vector>

class QTabWidget;

class LPropertyPage : public LWindow {
public:
    explicit LPropertyPage(const std::string& title);
    // Checks and stores the page's values when the sheet is confirmed.
    virtual bool OnApply() { return true; }
    // OnInitDialog runs when the sheet opens; OnCancel when it is cancelled.
    virtual void OnCancel() {}
    void Open() { PrepareToShow(); }  // used by the sheet
};

class LPropertySheet : public LDialog {
public:
    LPropertySheet(LWindow* parent, const std::string& title);

    // The page stays owned by the caller and must outlive the sheet's run.
    void AddPage(LPropertyPage& page);
    int GetPageCount() const { return int(pages_.size()); }
    LPropertyPage& GetPage(int index) const { return *pages_[index]; }
    void SetActivePage(int index);
    int GetActivePage() const;

    void OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;

private:
    QTabWidget* tabs_ = nullptr;
    std::vector<LPropertyPage*> pages_;
};
