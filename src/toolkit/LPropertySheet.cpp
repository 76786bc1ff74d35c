/*
 * A dialog whose only control is a tab widget, with each LPropertyPage shown as one tab. Pages
 * added before OnInitDialog are opened there, inside the sheet. On OK the pages are asked in order
 * to apply, and the first page that refuses is brought to the front. Cancel notifies every page.
 */
#include "toolkit/LPropertySheet.h"

#include "toolkit/LQtText.h"

#include <QGridLayout>
#include <QTabWidget>

LPropertyPage::LPropertyPage(const std::string& title) {
    // The widget has no parent until addTab takes it. Its window title later becomes the tab's
    // text.
    auto* page = new QWidget();
    page->setWindowTitle(ToQt(title));
    Attach(page, page);
}

LPropertySheet::LPropertySheet(LWindow* parent, const std::string& title) : LDialog(parent, title) {
    tabs_ = new QTabWidget(Widget());
    Grid()->addWidget(tabs_, 0, 0);
    // Row 0 takes all extra height, so the tabs grow with the dialog.
    Grid()->setRowStretch(0, 1);
}

void LPropertySheet::AddPage(LPropertyPage& page) {
    pages_.push_back(&page);
    tabs_->addTab(page.Widget(), page.Widget()->windowTitle());
}

void LPropertySheet::SetActivePage(int index) { tabs_->setCurrentIndex(index); }

int LPropertySheet::GetActivePage() const { return tabs_->currentIndex(); }

void LPropertySheet::OnInitDialog() {
    // Pages are shown inside the sheet: open each (layout, OnInitDialog) without a window of its own.
    for (LPropertyPage* page : pages_) page->Open();
    // The first tab is always active on opening, whatever was set earlier.
    SetActivePage(0);
}

bool LPropertySheet::OnOK() {
    for (int i = 0; i < GetPageCount(); ++i) {
        // Stops at the first refusal: with three pages where page 1 refuses, page 2 is never
        // asked.
        if (!pages_[i]->OnApply()) {
            SetActivePage(i);
            return false;
        }
    }
    // Pages are ended only after every page has applied.
    for (LPropertyPage* page : pages_) page->EndModal(IDOK);
    return true;
}

bool LPropertySheet::OnCancel() {
    for (LPropertyPage* page : pages_) {
        // Each page's OnCancel result is ignored, and every page is ended.
        page->OnCancel();
        page->EndModal(IDCANCEL);
    }
    return true;
}
