/*
 * A push button whose visibility follows the session's administrator flag, set once at
 * construction, and whose enabled state follows the key callback each time refresh runs.
 */
#include "journal/HistoryButton.h"

#include "journal/JournalSession.h"
#include "journal/U_Journal_Modifications.h"

namespace journal {

HistoryButton::HistoryButton(da::Connection& connection, const QString& table, std::function<QVariant()> key,
                             QWidget* parent)
    : QPushButton(tr("Historique"), parent), connection_(connection), table_(table), key_(std::move(key)) {
    setObjectName(QStringLiteral("historyButton"));
    setAutoDefault(false);
    setToolTip(tr("Journal des modifications de cette fiche : qui l'a changée, quand, depuis quel poste"));
    setVisible(JournalSession::of(connection).isAdministrator());
    connect(this, &QPushButton::clicked, this, &HistoryButton::showHistory);
    refresh();
}

void HistoryButton::refresh() {
    const QVariant key = key_();
    // A null key and a key that reads as empty text both mean that no record is shown.
    setEnabled(!key.isNull() && !key.toString().isEmpty());
}

void HistoryButton::showHistory() {
    // Refreshes again before opening, in case the record changed without the screen calling
    // refresh().
    refresh();
    if (isEnabled())
        journal::showHistory(connection_, table_, key_(), window());
}

} // namespace journal
