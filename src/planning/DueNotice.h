#pragma once

#include <QPushButton>

namespace da {
class Connection;
}

namespace planning {

// The main window's one-line notice "N entretiens en retard, M à prévoir sous 30 jours", a flat
// button that opens the due list. Hidden when the user turned it off, and when nothing is late
// or expected within 30 days.
class DueNotice : public QPushButton {
    Q_OBJECT
public:
    explicit DueNotice(QWidget* parent = nullptr);

    // Works the counts out again for that user (the list as of today).
    void refresh(const da::Connection& connection, int userKey);
};

} // namespace planning
