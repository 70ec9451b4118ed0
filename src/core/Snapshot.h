#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class TDataModule1;

// Snapshot mode: every window that exists is created, filled from the sample working folder,
// and rendered to DIR/<class>.png without any user interaction.
struct SnapshotEntry {
    QString className;
    // Creates the window over the data module, ready to render; the runner shows, renders and
    // deletes it.
    std::function<QWidget*(TDataModule1&)> create;
};

class SnapshotRegistry {
public:
    void add(const QString& className, std::function<QWidget*(TDataModule1&)> create) {
        entries_.append({className, create});
    }
    const QList<SnapshotEntry>& entries() const { return entries_; }

private:
    QList<SnapshotEntry> entries_;
};
