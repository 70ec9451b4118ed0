/*
 * Builds the main window's notice button and keeps it current. refresh() checks that the
 * connection is open and that this user wants the notice, works out today's due list, counts the
 * rows late or expected within 30 days, and shows the button only when at least one count is above
 * zero.
 */
#include "planning/DueNotice.h"

#include "dataaccess/Connection.h"
#include "kit/ErrorDisplay.h"
#include "planning/DueList.h"
#include "planning/PlanningSettings.h"

#include <QDate>

namespace planning {

DueNotice::DueNotice(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("AvisEntretiens"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setToolTip(tr("Ouvrir la liste des entretiens à prévoir"));
    setStyleSheet(
        QStringLiteral("QPushButton { color: #FFE451; border: none; font-weight: bold; padding: 0 6px; }"
                       "QPushButton:hover { text-decoration: underline; }"
                       "QPushButton:focus { border: 1px solid #FFE451; }"));
    // Starts hidden; only refresh() can make it visible.
    hide();
}

void DueNotice::refresh(const da::Connection& connection, int userKey) {
    // Stays false on each early return in the lambda, so the setVisible call below hides the
    // button whenever no count worth showing was made.
    bool shown = false;
    kit::ErrorDisplay::run(
        [&] {
            if (!connection.isOpen() || !PlanningSettings(connection).noticeShown(userKey))
                return;
            const QDate today = QDate::currentDate();
            const DueCounts counts = countDue(DueList(connection).compute(today), today);
            if (counts.overdue + counts.soon == 0)
                return;
            setText(noticeText(counts));
            // The accessible name copies the counts, so a screen reader reads the same sentence.
            setAccessibleName(text());
            shown = true;
        },
        window());
    setVisible(shown);
}

} // namespace planning
