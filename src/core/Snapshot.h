#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Snapshot mode: every window that exists is created, filled from the sample working folder,
// and rendered to DIR/<class>.png without any user interaction.
struct SnapshotEntry {
    QString className;
    // Creates the window ready to render; the runner shows, renders and deletes it.
    std::function<QWidget*()> create;
};

class SnapshotRegistry {
public:
    void add(const QString& className, std::function<QWidget*()> create) {
        entries_.append({className, create});
    }
    const QList<SnapshotEntry>& entries() const { return entries_; }

private:
    QList<SnapshotEntry> entries_;
};
