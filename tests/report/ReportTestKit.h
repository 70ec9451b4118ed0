#pragma once

// Small builders for report tests: templates made in code, in-memory datasets, and readers
// of the prepared pages.

#include "dataaccess/Dataset.h"
#include "report/Model.h"
#include "report/PreparedReport.h"

#include <QLocale>
#include <QStringList>
#include <memory>

namespace kit_test {

inline report::ReportObject textObject(const QString& name, double left, double top, double width,
                                       double height, const QString& text, const QString& format = {}) {
    report::ReportObject object;
    object.name = name;
    object.left = left;
    object.top = top;
    object.width = width;
    object.height = height;
    object.text = text;
    object.displayFormat = format;
    object.wordWrap = false;
    return object;
}

inline report::Band band(report::Band::Type type, const QString& name, double height,
                         std::vector<report::ReportObject> objects = {}) {
    report::Band band;
    band.type = type;
    band.name = name;
    band.height = height;
    band.objects = std::move(objects);
    return band;
}

// Every text line of a page, in drawing order.
inline QStringList pageTexts(const report::Page& page) {
    QStringList texts;
    page.forEachItem([&](const report::Item& item) {
        if (const auto* text = std::get_if<report::TextItem>(&item); text && !text->lines.isEmpty()) {
            QStringList lines;
            for (const auto& line : text->lines)
                lines << line.text;
            texts << lines.join(QLatin1Char('\n'));
        }
    });
    return texts;
}

inline QStringList allTexts(const report::PreparedReport& prepared) {
    QStringList texts;
    for (const auto& page : prepared.pages)
        texts << pageTexts(page);
    return texts;
}

// Text items of a page whose text starts with `prefix`.
inline std::vector<report::TextItem> itemsStartingWith(const report::Page& page, const QString& prefix) {
    std::vector<report::TextItem> found;
    page.forEachItem([&](const report::Item& item) {
        if (const auto* text = std::get_if<report::TextItem>(&item))
            if (!text->lines.isEmpty() && text->lines.first().text.startsWith(prefix))
                found.push_back(*text);
    });
    return found;
}

inline double parseAmount(QString text) {
    const QLocale locale = QLocale::system();
    text.remove(locale.groupSeparator());
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok ? value : qQNaN();
}

} // namespace kit_test
