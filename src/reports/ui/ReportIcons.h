#pragma once

// The report window's pictures: the report in its header and the toolbar's
// preview, print, save, email and fax.
#include <QIcon>
#include <QPixmap>

QPixmap ReportHeaderPicture(int size);
QIcon ReportPreviewIcon();
QIcon ReportPrintIcon();
QIcon ReportSaveIcon();
QIcon ReportEmailIcon();
QIcon ReportFaxIcon();
