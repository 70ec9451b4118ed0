#include "report/DataBindings.h"

#include "dataaccess/Dataset.h"

namespace report {

void DataBindings::bind(da::Dataset* dataset, const QString& name) {
    if (!dataset)
        return;
    const QString key = name.isEmpty() ? dataset->name() : name;
    unbind(key);
    entries_.append({key, dataset});
}

void DataBindings::unbind(const QString& name) {
    entries_.removeIf([&](const Entry& entry) { return entry.name.compare(name, Qt::CaseInsensitive) == 0; });
}

da::Dataset* DataBindings::find(const QString& name) const {
    for (const auto& entry : entries_)
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.dataset.data();
    return nullptr;
}

QStringList DataBindings::names() const {
    QStringList names;
    for (const auto& entry : entries_)
        names << entry.name;
    return names;
}

} // namespace report
