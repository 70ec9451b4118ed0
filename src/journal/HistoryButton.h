#pragma once

#include <QPushButton>
#include <QVariant>
#include <functional>

namespace da {
class Connection;
}

namespace journal {

// "Historique" on a screen that shows a record: opens the journal filtered to that record. Only
// the administrator reads the journal, so only the administrator sees the button; it is
// disabled while the screen shows no record. The screen calls refresh() when its record changes.
class HistoryButton : public QPushButton {
    Q_OBJECT
public:
    // table: the journal's name of the record's table; key: the record shown, null for none.
    HistoryButton(da::Connection& connection, const QString& table, std::function<QVariant()> key,
                  QWidget* parent = nullptr);

    QString table() const { return table_; }

public slots:
    void refresh();
    void showHistory();

private:
    da::Connection& connection_;
    QString table_;
    std::function<QVariant()> key_;
};

} // namespace journal
