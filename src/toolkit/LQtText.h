#pragma once

// Text crosses the toolkit boundary here: the program keeps UTF-8 in
// std::string, Qt wants QString. Messages written with "\r\n" line ends are
// shown with plain "\n".
#include <QString>
#include <string>

inline QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

inline QString ToQtDisplay(const std::string& text) {
    return ToQt(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
