#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace da {
class Dataset;
}

namespace report {

// The datasets a window hands to a report, by the name templates use (case-insensitive).
// The report does not own them and never moves their current row.
class DataBindings {
public:
    // Binds under the given name, or under the dataset's own name; a later bind of the same
    // name replaces the earlier one.
    void bind(da::Dataset* dataset, const QString& name = {});
    void unbind(const QString& name);
    void clear() { entries_.clear(); }

    da::Dataset* find(const QString& name) const;
    QStringList names() const;

private:
    struct Entry {
        QString name;
        QPointer<da::Dataset> dataset;
    };
    QList<Entry> entries_;
};

} // namespace report
