/*
 * The journal window: a title band with the entry count, a band of filter boxes, a grid over the
 * entries dataset, and a button bar. refresh() turns the boxes into a JournalFilter through
 * filter(), reads the matching entries through JournalListing with a progress display, replaces
 * the grid's dataset and rewrites a one-row criteria dataset that the printed report binds beside
 * the entries. verify() runs JournalVerifier on a std::thread with a connection of its own while a
 * modal progress dialog polls shared atomics; the worker ends the dialog with a queued hide and is
 * joined before any result is read. showHistory() opens the window already filtered to one record
 * and shows it only when its first listing succeeds.
 */
#include "journal/U_Journal_Modifications.h"

#include "core/SiteFolder.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "journal/JournalChain.h"
#include "journal/JournalTables.h"
#include "kit/Background.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/ProgressDisplay.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

namespace {

const QColor titleColour(17, 78, 158);
const QColor filterColour(238, 242, 247);
const QColor barColour(255, 228, 81);

// Template file name, looked up in the site's etat folder by loadReport().
const QString kTemplate = QStringLiteral("journal_modifications.fr3");

// A label tied through setBuddy to the box it names.
QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

// The users the journal may name: those of the folder and "hors programme".
QStringList userNames(const da::Connection& connection) {
    // The leading empty string is the blank choice, which leaves the user filter empty so no user
    // is filtered on.
    QStringList names{QString()};
    for (const da::Row& row :
         connection.select(QStringLiteral("select UTILISATEUR from UTILISATEUR order by UTILISATEUR")).rows)
        names << row[0].toString();
    names << QStringLiteral("hors programme");
    return names;
}

// The workstations of the latest entries (the last 5000 keys): enough to choose from without
// reading the whole journal. A range of keys, not "the first 5000 in descending order", which
// the engine could only answer by sorting every entry: seconds on a journal of years.
QStringList workstationNames(const da::Connection& connection) {
    // Blank first choice, as for users: an empty workstation means no workstation filter.
    QStringList names{QString()};
    // gen_id(generator, 0) reads the generator's current value without advancing it. With the
    // generator at 120000, only keys 115001 and above are read, whatever their order on disk.
    const QString latest =
        QStringLiteral("select NOM_POSTE from %1 where ID_JOURNAL > "
                       "gen_id(GEN_JOURNAL_MODIFICATION, 0) - 5000 and NOM_POSTE is not null");
    // The same range is read from the entry table and the inbox table; union drops workstations
    // named in both, and "order by 1" sorts on the only column.
    for (const da::Row& row :
         connection
             .select(latest.arg(journal::JournalChain::entryTable()) + QStringLiteral(" union ") +
                     latest.arg(journal::JournalChain::inboxTable()) + QStringLiteral(" order by 1"))
             .rows)
        names << row[0].toString();
    return names;
}

// One line describing the filter for the report, its parts joined by a dash. With both dates and a
// user it reads "Du d1 au d2 — utilisateur NAME"; with no date set it starts with "Toutes les
// dates".
QString criteriaText(const journal::JournalFilter& filter) {
    QStringList parts;
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (filter.from.isValid() && filter.to.isValid())
        parts << QStringLiteral("Du %1 au %2").arg(filter.from.toString(format), filter.to.toString(format));
    else if (filter.from.isValid())
        parts << QStringLiteral("Depuis le %1").arg(filter.from.toString(format));
    else if (filter.to.isValid())
        parts << QStringLiteral("Jusqu'au %1").arg(filter.to.toString(format));
    else
        parts << QStringLiteral("Toutes les dates");
    if (!filter.user.isEmpty())
        parts << QStringLiteral("utilisateur %1").arg(filter.user);
    if (!filter.workstation.isEmpty())
        parts << QStringLiteral("poste %1").arg(filter.workstation);
    if (!filter.table.isEmpty()) {
        const journal::JournalTable* table = journal::journalTable(filter.table);
        // A table unknown to journalTable() is shown by its raw name instead of its caption.
        parts << QStringLiteral("table %1").arg(table ? table->caption : filter.table);
    }
    if (!filter.recordTable.isEmpty())
        parts << journal::JournalListing::recordCaption(filter.recordTable, filter.recordKey);
    if (filter.action)
        parts << journal::actionCaption(*filter.action);
    return parts.join(QStringLiteral(" — "));
}

} // namespace

TF_Journal_Modifications::TF_Journal_Modifications(da::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection),
      entries_(new da::Dataset(QStringLiteral("JOURNAL"), journal::JournalListing::fields(), this)),
      criteria_(new da::Dataset(QStringLiteral("FILTRE_JOURNAL"), {QStringLiteral("CRITERES")}, this)) {
    setObjectName(QStringLiteral("TF_Journal_Modifications"));
    setWindowTitle(tr("Journal des modifications"));
    resize(1180, 700);
    // A row is keyed by the entry number together with the column, so one entry can take several
    // rows, one per column.
    entries_->setKeyFields({QStringLiteral("ID_JOURNAL"), QStringLiteral("COLONNE")});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* title = new QWidget;
    kit::fillBackground(title, titleColour);
    title->setFixedHeight(48);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(14, 4, 14, 4);
    auto* heading = new QLabel(tr("Journal des modifications"));
    heading->setStyleSheet(QStringLiteral("color: #FFE451; font-size: 22px; font-weight: bold;"));
    titleRow->addWidget(heading);
    titleRow->addStretch();
    countLabel = new QLabel;
    countLabel->setObjectName(QStringLiteral("countLabel"));
    countLabel->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    titleRow->addWidget(countLabel);
    layout->addWidget(title);

    // The filter boxes must exist before fillChoices() and setFilter() below, which write into
    // them.
    layout->addWidget(buildFilters());

    cxGrid1 = new kit::Grid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(entries_);
    cxGrid1->setColumns({{QStringLiteral("ID_JOURNAL"), tr("N°"), 70},
                         {QStringLiteral("DATE_HEURE"), tr("Date et heure"), 140},
                         {QStringLiteral("NOM_UTILISATEUR"), tr("Utilisateur"), 100},
                         {QStringLiteral("POSTE"), tr("Poste"), 130},
                         {QStringLiteral("TABLE_LIBELLE"), tr("Table"), 130},
                         {QStringLiteral("CLE_ENREGISTREMENT"), tr("Enregistrement"), 90},
                         {QStringLiteral("ACTION"), tr("Action"), 95},
                         {QStringLiteral("COLONNE"), tr("Colonne"), 150},
                         {QStringLiteral("ANCIENNE_VALEUR"), tr("Ancienne valeur"), 170},
                         {QStringLiteral("NOUVELLE_VALEUR"), tr("Nouvelle valeur"), 170}});
    cxGrid1->setAutoWidth(true);
    cxGrid1->setFilterMode(kit::Grid::FilterMode::PerColumn);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setFilterPrompt(tr("Recherche ici..."));
    cxGrid1->setSummaries({{QStringLiteral("ID_JOURNAL"), kit::GridSummary::Count, {}}});
    cxGrid1->setExportCaption(tr("Journal des modifications"));
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(cxGrid1);
    layout->addWidget(holder, 1);

    // The buttons are built after cxGrid1, because the export button connects to the grid's slot
    // and needs the grid object to exist.
    layout->addWidget(buildButtons());

    // The result of the read is ignored: the window is built whether or not the choice lists could
    // be filled.
    kit::ErrorDisplay::run([this] { fillChoices(); }, this);
    // The window opens on the current month up to today: on the 17th, from the 1st to the 17th. It
    // is only listed when refresh() runs.
    journal::JournalFilter initial;
    initial.to = QDate::currentDate();
    initial.from = QDate(initial.to.year(), initial.to.month(), 1);
    setFilter(initial);
    // The constructor lists nothing, so the count starts at zero.
    showCount(0);
}

TF_Journal_Modifications::~TF_Journal_Modifications() = default;

QWidget* TF_Journal_Modifications::buildFilters() {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("filterBand"));
    kit::fillBackground(band, filterColour);
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);

    dateFrom = new kit::DateBox;
    dateFrom->setObjectName(QStringLiteral("dateFrom"));
    dateTo = new kit::DateBox;
    dateTo->setObjectName(QStringLiteral("dateTo"));
    userBox = new kit::ChoiceBox;
    userBox->setObjectName(QStringLiteral("userBox"));
    userBox->setMaxLength(40);
    workstationBox = new kit::ChoiceBox;
    workstationBox->setObjectName(QStringLiteral("workstationBox"));
    workstationBox->setMaxLength(255);
    tableBox = new QComboBox;
    tableBox->setObjectName(QStringLiteral("tableBox"));
    recordTableBox = new QComboBox;
    recordTableBox->setObjectName(QStringLiteral("recordTableBox"));
    recordKeyBox = new QLineEdit;
    recordKeyBox->setObjectName(QStringLiteral("recordKeyBox"));
    recordKeyBox->setMaxLength(100);
    recordKeyBox->setAccessibleName(tr("N° de la fiche"));
    actionBox = new QComboBox;
    actionBox->setObjectName(QStringLiteral("actionBox"));

    tableBox->addItem(tr("(toutes)"), QString());
    recordTableBox->addItem(tr("(toutes)"), QString());
    for (const journal::JournalTable& table : journal::journalTables()) {
        tableBox->addItem(table.caption, table.name);
        // A record is a row of a table that rows of others may belong to, not one of those.
        if (table.recordTable == table.name)
            recordTableBox->addItem(table.caption, table.name);
    }
    // "(toutes)" carries no data, so its currentData() converts to an empty string and filter()
    // sets no action. Each action item carries its letter, which filter() maps back with
    // actionOf() and setFilter() finds with findData().
    actionBox->addItem(tr("(toutes)"));
    for (journal::Action action :
         {journal::Action::Added, journal::Action::Changed, journal::Action::Removed})
        actionBox->addItem(journal::actionCaption(action), QString(journal::actionLetter(action)));

    grid->addWidget(caption(tr("Du"), dateFrom), 0, 0);
    grid->addWidget(dateFrom, 0, 1);
    grid->addWidget(caption(tr("Au"), dateTo), 0, 2);
    grid->addWidget(dateTo, 0, 3);
    grid->addWidget(caption(tr("Utilisateur"), userBox), 0, 4);
    grid->addWidget(userBox, 0, 5);
    grid->addWidget(caption(tr("Poste"), workstationBox), 0, 6);
    grid->addWidget(workstationBox, 0, 7);
    grid->addWidget(caption(tr("Table"), tableBox), 1, 0);
    grid->addWidget(tableBox, 1, 1, 1, 3);
    grid->addWidget(caption(tr("Fiche"), recordTableBox), 1, 4);
    auto* record = new QHBoxLayout;
    record->addWidget(recordTableBox, 2);
    record->addWidget(recordKeyBox, 1);
    grid->addLayout(record, 1, 5);
    grid->addWidget(caption(tr("Action"), actionBox), 1, 6);
    grid->addWidget(actionBox, 1, 7);

    showButton = new QPushButton(tr("Afficher"));
    showButton->setObjectName(QStringLiteral("cxButtonAfficher"));
    showButton->setDefault(true);
    connect(showButton, &QPushButton::clicked, this, &TF_Journal_Modifications::refresh);
    // Spans both filter rows, to the right of the boxes.
    grid->addWidget(showButton, 0, 8, 2, 1);
    grid->setColumnStretch(5, 2);
    grid->setColumnStretch(7, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return band;
}

QWidget* TF_Journal_Modifications::buildButtons() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("buttonBar"));
    kit::fillBackground(bar, barColour);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    const auto button = [row](const QString& name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        // Only the "Afficher" button is the default, so Enter in the filter band lists rather than
        // pressing one of these.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        row->addWidget(b);
        return b;
    };
    verifyButton = button(QStringLiteral("cxButtonVerifier"), tr("Vérifier le journal"));
    verifyButton->setToolTip(tr("Recalculer la chaîne des sceaux et signaler toute entrée modifiée, "
                                "supprimée ou ajoutée après coup"));
    // A lambda because verify() returns a result the click has no use for.
    connect(verifyButton, &QPushButton::clicked, this, [this] { verify(); });
    row->addStretch();
    printButton = button(QStringLiteral("cxButtonImprimer"), tr("Imprimer"));
    connect(printButton, &QPushButton::clicked, this, &TF_Journal_Modifications::print);
    exportButton = button(QStringLiteral("cxButtonExporter"), tr("Exporter vers Excel…"));
    connect(exportButton, &QPushButton::clicked, cxGrid1, &kit::Grid::exportToExcel);
    closeButton = button(QStringLiteral("cxButtonFermer"), tr("Fermer"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

void TF_Journal_Modifications::fillChoices() {
    userBox->setChoices(userNames(connection_));
    workstationBox->setChoices(workstationNames(connection_));
}

void TF_Journal_Modifications::setFilter(const journal::JournalFilter& filter) {
    dateFrom->setDate(filter.from);
    dateTo->setDate(filter.to);
    userBox->setText(filter.user);
    workstationBox->setText(filter.workstation);
    // findData() gives -1 for a table the box does not hold; qMax turns that into index 0,
    // "(toutes)".
    tableBox->setCurrentIndex(qMax(0, tableBox->findData(filter.table)));
    recordTableBox->setCurrentIndex(qMax(0, recordTableBox->findData(filter.recordTable)));
    recordKeyBox->setText(filter.recordKey);
    actionBox->setCurrentIndex(
        filter.action ? actionBox->findData(QString(journal::actionLetter(*filter.action))) : 0);
}

journal::JournalFilter TF_Journal_Modifications::filter() const {
    journal::JournalFilter filter;
    filter.from = dateFrom->date();
    filter.to = dateTo->date();
    filter.user = userBox->text().trimmed();
    filter.workstation = workstationBox->text().trimmed();
    filter.table = tableBox->currentData().toString();
    filter.recordTable = recordTableBox->currentData().toString();
    // A key typed while the record table is "(toutes)" is dropped, since a key alone names no
    // record.
    filter.recordKey = filter.recordTable.isEmpty() ? QString() : recordKeyBox->text().trimmed();
    const QString action = actionBox->currentData().toString();
    if (!action.isEmpty())
        filter.action = journal::actionOf(action[0]);
    return filter;
}

bool TF_Journal_Modifications::refresh() {
    const journal::JournalFilter wanted = filter();
    // Each date may be blank; the order is checked only when both are set.
    if (wanted.from.isValid() && wanted.to.isValid() && wanted.from > wanted.to) {
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               tr("La date de début est après la date de fin."));
        dateFrom->setFocus();
        return false;
    }
    // rows stays empty when the read throws or yields nothing; the grid and the criteria are then
    // left as they were and false is returned.
    std::optional<journal::JournalListing::Rows> rows;
    const bool read = kit::ErrorDisplay::run(
        [&] {
            // The progress display is scoped to the lambda, so it lives only for the read; step()
            // receives the entries read so far and its result goes back to JournalListing::read.
            kit::ProgressDisplay progress(this, tr("Lecture du journal..."));
            rows = journal::JournalListing::read(connection_, wanted,
                                                 [&progress](int entries) { return progress.step(entries); });
        },
        this);
    if (!read || !rows)
        return false;
    // The count is of entries, not of grid rows, which can hold several rows per entry.
    const int count = rows->entries;
    entries_->assign(rows->fields, std::move(rows->store));
    // The criteria are rewritten from the filter just listed, so a print describes the entries
    // shown even if the boxes have been changed since.
    criteria_->clearRows();
    criteria_->appendRow({criteriaText(wanted)});
    showCount(count);
    return true;
}

void TF_Journal_Modifications::showCount(int entries) {
    // Singular only for exactly one; zero and larger counts take the plural, with the locale's
    // digit grouping.
    countLabel->setText(entries == 1 ? tr("1 modification")
                                     : tr("%1 modifications").arg(QLocale().toString(entries)));
}

void TF_Journal_Modifications::loadReport() {
    const SiteFolder site;
    QString path = SiteFolder::findCaseInsensitive(site.etatDir(), kTemplate);
    // When no file matches, the expected path in the etat folder is still handed to load().
    if (path.isEmpty())
        path = QDir(site.etatDir()).filePath(kTemplate);
    report_.load(path);
    // Old bindings are cleared first, so loading again for each print binds each dataset once.
    report_.bindings().clear();
    // Before any refresh the criteria are empty; they are then described from what the boxes
    // currently show.
    if (criteria_->isEmpty())
        criteria_->appendRow({criteriaText(filter())});
    report_.bind(entries_);
    report_.bind(criteria_);
}

bool TF_Journal_Modifications::prepareReport() {
    loadReport();
    return report_.prepare();
}

void TF_Journal_Modifications::print() {
    kit::ErrorDisplay::run(
        [this] {
            loadReport();
            report_.showPreview(this);
        },
        this);
}

journal::Verification TF_Journal_Modifications::verify() {
    // Name and password are taken here so that the worker can open its own connection; connection_
    // is not used off this thread.
    const QString databaseName = connection_.databaseName();
    const QString password = connection_.password();
    // stop, permille, result and failure live on this frame and are shared with the worker; the
    // join below keeps them alive for as long as it runs.
    std::atomic<bool> stop{false};
    std::atomic<int> permille{0};
    journal::Verification result;
    QString failure;

    QProgressDialog progress(tr("Vérification du journal : recalcul de la chaîne des sceaux..."),
                             tr("Annuler"), 0, 1000, this);
    progress.setObjectName(QStringLiteral("verificationProgress"));
    progress.setWindowTitle(tr("Vérifier le journal"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    // "Annuler" raises stop; the verifier's callback then returns false at its next step.
    connect(&progress, &QProgressDialog::canceled, this, [&stop] { stop.store(true); });
    QTimer poll;
    // Progress reaches the dialog only through this 50 ms poll on the window's thread: done = 0.42
    // gives 420 of 1000.
    connect(&poll, &QTimer::timeout, &progress, [&] { progress.setValue(permille.load()); });
    poll.start(50);

    // The verification reads the whole journal on a connection of its own, off this thread.
    std::thread worker([&] {
        try {
            da::Connection connection;
            connection.open(databaseName, password);
            result = journal::JournalVerifier::verify(connection, [&](double done) {
                // The fraction done becomes thousandths, the dialog's 0 to 1000 range; the
                // callback's return value says whether to go on.
                permille.store(int(done * 1000));
                return !stop.load();
            });
        } catch (const da::DbError& error) {
            failure = kit::ErrorDisplay::text(error);
        }
        // Queued so that the hide runs on the dialog's thread; hiding the dialog ends its exec().
        QMetaObject::invokeMethod(
            &progress, [&progress] { progress.hide(); }, Qt::QueuedConnection);
    });
    progress.exec();
    // Closed by the user: the worker stops at its next step.
    stop.store(true);
    // The worker is joined before result and failure are read.
    worker.join();
    poll.stop();

    // A database failure is shown and reported as cancelled, so callers see no outcome.
    if (!failure.isEmpty()) {
        kit::ErrorDisplay::show(failure, this);
        result.cancelled = true;
        return result;
    }
    if (result.cancelled)
        return result;
    // Information when the chain is intact, a warning otherwise.
    kit::dialogs().message(
        this, result.intact() ? kit::DialogService::Icon::Information : kit::DialogService::Icon::Warning,
        tr("Vérifier le journal"), result.message());
    return result;
}

namespace journal {

void showHistory(da::Connection& connection, const QString& table, const QVariant& key, QWidget* parent) {
    const JournalTable* known = journalTable(table);
    // An unknown table, or a null or empty key, opens nothing.
    if (!known || key.isNull() || key.toString().isEmpty())
        return;
    TF_Journal_Modifications window(connection, parent);
    JournalFilter filter;
    // The filter names the journal table's record table; the dates stay unset, so every date is
    // listed.
    filter.recordTable = known->recordTable;
    filter.recordKey = key.toString();
    window.setFilter(filter);
    window.setWindowTitle(QStringLiteral("%1 — %2").arg(
        window.windowTitle(), JournalListing::recordCaption(filter.recordTable, filter.recordKey)));
    // The window is shown only when the first listing succeeds; after a failed or cancelled read
    // nothing opens.
    if (window.refresh())
        window.exec();
}

} // namespace journal
