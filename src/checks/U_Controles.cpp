/*
 * A dialog that runs the chosen checks over the orders of a date range and subdivision, then lists
 * the findings grouped by rule. From the list, the user can accept a finding with a reason,
 * withdraw an acceptance, open the record behind it, print or export. run saves the two thresholds
 * when they changed, runs CheckRun on a worker thread behind a cancellable progress dialog, lets
 * AcceptedFindings mark earlier acceptances, and keeps the results in findings_. showFindings
 * fills the grid's dataset and shown_, which maps each grid row to an index of findings_; every
 * action on the current row goes through that map.
 */
#include "checks/U_Controles.h"

#include "checks/AcceptedFindings.h"
#include "checks/Rules.h"
#include "core/SiteFolder.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "planning/PlanningLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>
#include <thread>

namespace checks {

namespace {

// Function-local statics, so both hooks exist before any setter call and are shared by every
// dialog. Left empty, opening a record does nothing and acceptances carry an empty user name.
RecordOpener& recordOpener() {
    static RecordOpener opener;
    return opener;
}

std::function<QString()>& userNameProvider() {
    static std::function<QString()> provider;
    return provider;
}

} // namespace

// Replaces any earlier opener; an empty function makes openCurrent return false.
void setRecordOpener(RecordOpener opener) {
    recordOpener() = std::move(opener);
}

void setUserNameProvider(std::function<QString()> provider) {
    userNameProvider() = std::move(provider);
}

} // namespace checks

namespace {

// This order fixes the indices showFindings relies on: 0 is REGLE as an int, 6 is ACCEPTE_LE as a
// date, and the rest are strings. The grid columns and every appended row follow the same order.
const QStringList listFields{QStringLiteral("REGLE"),       QStringLiteral("TITRE"),
                             QStringLiteral("FICHE"),       QStringLiteral("ANOMALIE"),
                             QStringLiteral("CHIFFRES"),    QStringLiteral("ACCEPTE_PAR"),
                             QStringLiteral("ACCEPTE_LE"),  QStringLiteral("MOTIF"),
                             QStringLiteral("TABLE_FICHE"), QStringLiteral("CLE_FICHE")};

// Rule 5 with three shown findings gives "5. Dates incohérentes (3)".
QString ruleCaption(const checks::Rule& rule, int count) {
    return QObject::tr("%1. %2 (%3)").arg(rule.code).arg(rule.title).arg(count);
}

} // namespace

TF_Controles::TF_Controles(da::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection),
      list_(new da::Dataset(QStringLiteral("CONTROLES1"), listFields, this)),
      heading_(new da::Dataset(QStringLiteral("CONTROLES_ENTETE1"),
                               {QStringLiteral("DATE_LISTE"), QStringLiteral("PORTEE")}, this)) {
    setObjectName(QStringLiteral("TF_Controles"));
    setWindowTitle(tr("Contrôles"));
    setFont(QFont(QStringLiteral("Carlito"), 11));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFilters());

    cxGrid1 = new kit::Grid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(list_);
    cxGrid1->setColumns({
        {.field = QStringLiteral("REGLE"), .caption = tr("N°"), .width = 36},
        {.field = QStringLiteral("TITRE"), .caption = tr("Règle"), .width = 170},
        {.field = QStringLiteral("FICHE"), .caption = tr("Bon ou fiche"), .width = 230},
        {.field = QStringLiteral("ANOMALIE"), .caption = tr("Ce qui ne va pas"), .width = 230},
        {.field = QStringLiteral("CHIFFRES"), .caption = tr("Chiffres"), .width = 260},
        {.field = QStringLiteral("ACCEPTE_PAR"), .caption = tr("Accepté par"), .width = 85},
        {.field = QStringLiteral("ACCEPTE_LE"), .caption = tr("Le"), .width = 70},
        {.field = QStringLiteral("MOTIF"), .caption = tr("Motif"), .width = 110},
        {.field = QStringLiteral("TABLE_FICHE"), .caption = tr("Table"), .width = 90, .visible = false},
        {.field = QStringLiteral("CLE_FICHE"), .caption = tr("Clé"), .width = 60, .visible = false},
    });
    cxGrid1->setAutoWidth(true);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setFilterPrompt(tr("Recherche ici..."));
    cxGrid1->setSummaries({{QStringLiteral("TITRE"), kit::GridSummary::Count, {}}});
    cxGrid1->setExportCaption(tr("Contrôles"));
    // The activated row is made current first, because openCurrent reads the current row through
    // shown_.
    connect(cxGrid1, &kit::Grid::rowActivated, this, [this](int row) {
        list_->setCurrentRow(row);
        openCurrent();
    });
    connect(list_, &da::Dataset::currentRowChanged, this, &TF_Controles::followSelection);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(buildRules());
    auto* holder = new QWidget(splitter);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(cxGrid1);
    splitter->addWidget(holder);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    layout->addWidget(buildButtons());

    fillSubdivisions();
    // If reading fails, the error is shown and default-constructed settings fill the boxes.
    const checks::CheckSettings settings = [&] {
        checks::CheckSettings read;
        kit::ErrorDisplay::run([&] { read = checks::CheckSettings::read(connection_); }, this);
        return read;
    }();
    daysBox->setValue(settings.daysWithoutLines);
    // The factor is truncated to a whole number for the spin box, which also clamps it to 2..100.
    factorBox->setValue(int(settings.priceFactor));
    const QDate today = QDate::currentDate();
    // The default range runs from January 1 of this year to today.
    dateFrom->setDate(QDate(today.year(), 1, 1));
    dateTo->setDate(today);
    // No findings exist yet, so this disables both the accept and withdraw buttons.
    followSelection();
    resize(1280, 720);
}

TF_Controles::~TF_Controles() = default;

// Creates the boxes that scope() reads and that the constructor fills afterwards. Toggling "show
// accepted" rebuilds the list from findings_ without rerunning any check.
QWidget* TF_Controles::buildFilters() {
    QHBoxLayout* row = nullptr;
    QFrame* bar = planningLook::commandBar(QStringLiteral("FilterBar"), tr("CONTRÔLES"), this, &row);
    const auto labelled = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, bar);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
    };
    dateFrom = new kit::DateBox(bar);
    dateFrom->setObjectName(QStringLiteral("dateFrom"));
    dateTo = new kit::DateBox(bar);
    dateTo->setObjectName(QStringLiteral("dateTo"));
    subdivisionBox = new QComboBox(bar);
    subdivisionBox->setObjectName(QStringLiteral("subdivisionBox"));
    subdivisionBox->setMinimumWidth(180);
    labelled(tr("Du"), dateFrom);
    labelled(tr("Au"), dateTo);
    labelled(tr("Annexe"), subdivisionBox);
    showAccepted = new QCheckBox(tr("Afficher les acceptés"), bar);
    showAccepted->setObjectName(QStringLiteral("showAccepted"));
    connect(showAccepted, &QCheckBox::toggled, this, &TF_Controles::showFindings);
    row->addWidget(showAccepted);
    runButton = planningLook::barButton(QStringLiteral("cxButtonLancer"), tr("Lancer"), bar);
    connect(runButton, &QPushButton::clicked, this, &TF_Controles::run);
    row->addWidget(runButton);
    return bar;
}

// Every rule is listed and checked by default. Each item's UserRole holds the rule code, which
// scope, chooseRules and showFindings read back. Clicking an item moves to that rule's first shown
// finding.
QWidget* TF_Controles::buildRules() {
    auto* panel = planningLook::colouredFrame(QStringLiteral("RulePanel"), planningLook::panel, this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    auto* caption = new QLabel(tr("Règles à lancer"), panel);
    ruleList = new QListWidget(panel);
    ruleList->setObjectName(QStringLiteral("ruleList"));
    caption->setBuddy(ruleList);
    for (const checks::Rule& rule : checks::rules()) {
        auto* item = new QListWidgetItem(tr("%1. %2").arg(rule.code).arg(rule.title), ruleList);
        item->setData(Qt::UserRole, rule.code);
        item->setToolTip(rule.explanation);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    ruleList->setMinimumWidth(340);
    connect(ruleList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { jumpToRule(item->data(Qt::UserRole).toInt()); });
    column->addWidget(caption);
    column->addWidget(ruleList, 1);

    daysBox = new QSpinBox(panel);
    daysBox->setObjectName(QStringLiteral("daysBox"));
    daysBox->setRange(1, 3650);
    daysBox->setSuffix(tr(" jours"));
    factorBox = new QSpinBox(panel);
    factorBox->setObjectName(QStringLiteral("factorBox"));
    factorBox->setRange(2, 100);
    factorBox->setPrefix(tr("× "));
    auto* daysLabel = new QLabel(tr("Bon sans ligne après"), panel);
    daysLabel->setBuddy(daysBox);
    auto* factorLabel = new QLabel(tr("Prix suspect au-delà de la médiane"), panel);
    factorLabel->setBuddy(factorBox);
    column->addWidget(daysLabel);
    column->addWidget(daysBox);
    column->addWidget(factorLabel);
    column->addWidget(factorBox);
    return panel;
}

QWidget* TF_Controles::buildButtons() {
    QHBoxLayout* row = nullptr;
    QFrame* bar = planningLook::commandBar(QStringLiteral("ButtonBar"), QString(), this, &row);
    countLabel = new QLabel(bar);
    countLabel->setObjectName(QStringLiteral("countLabel"));
    acceptButton = planningLook::barButton(QStringLiteral("cxButtonAccepter"), tr("Accepter…"), bar);
    withdrawButton = planningLook::barButton(QStringLiteral("cxButtonRetablir"), tr("Rétablir"), bar);
    printButton = planningLook::barButton(QStringLiteral("cxButtonImprimer"), tr("Imprimer"), bar);
    exportButton =
        planningLook::barButton(QStringLiteral("cxButtonExporter"), tr("Exporter vers Excel"), bar);
    closeButton = planningLook::barButton(QStringLiteral("cxButtonFermer"), tr("Fermer"), bar);
    connect(acceptButton, &QPushButton::clicked, this, &TF_Controles::acceptCurrent);
    connect(withdrawButton, &QPushButton::clicked, this, &TF_Controles::withdrawCurrent);
    connect(printButton, &QPushButton::clicked, this, &TF_Controles::print);
    connect(exportButton, &QPushButton::clicked, cxGrid1, &kit::Grid::exportToExcel);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(countLabel);
    row->addStretch(1);
    for (QPushButton* button : {acceptButton, withdrawButton, printButton, exportButton, closeButton})
        row->addWidget(button);
    return bar;
}

// The first item carries no data, so choosing "all" gives scope() a null subdivision. The others
// carry ID_SUBDIVISION. If the query fails, only the first item remains.
void TF_Controles::fillSubdivisions() {
    subdivisionBox->addItem(tr("Toutes les annexes"));
    kit::ErrorDisplay::run(
        [this] {
            for (const da::Row& row :
                 connection_
                     .select(QStringLiteral(
                         "select ID_SUBDIVISION, LEB_SUBDIVISION from SUBDIVISION order by LEB_SUBDIVISION"))
                     .rows)
                subdivisionBox->addItem(row.at(1).toString(), row.at(0));
        },
        this);
}

// Checks exactly the listed codes and unchecks every other rule; a code with no item is ignored.
void TF_Controles::chooseRules(const QList<int>& codes) {
    for (int index = 0; index < ruleList->count(); ++index) {
        QListWidgetItem* item = ruleList->item(index);
        item->setCheckState(codes.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Collects only the checked rules, in list order; the dates are passed as the boxes hold them.
checks::CheckScope TF_Controles::scope() const {
    checks::CheckScope scope;
    scope.from = dateFrom->date();
    scope.to = dateTo->date();
    scope.subdivision = subdivisionBox->currentData();
    for (int index = 0; index < ruleList->count(); ++index)
        if (ruleList->item(index)->checkState() == Qt::Checked)
            scope.rules << ruleList->item(index)->data(Qt::UserRole).toInt();
    return scope;
}

std::optional<QList<checks::Finding>> TF_Controles::runOnThread(const checks::CheckScope& scope,
                                                                const checks::CheckSettings& settings) {
    // The inline path runs on the calling thread with the dialog's own connection, with no
    // progress display and no way to cancel.
    if (runInline_)
        return checks::CheckRun(connection_, settings).run(scope);
    // The worker opens a connection of its own to the same database rather than sharing
    // connection_.
    const QString databaseName = connection_.databaseName();
    const QString password = connection_.password();
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    // The worker's connection while it runs, for "Annuler" to stop its statement.
    std::mutex runningMutex;
    // Touched only under runningMutex. It is set once the worker's connection is open and cleared
    // before that connection is destroyed, so cancel never reaches a connection that is gone.
    const da::Connection* running = nullptr;
    std::optional<QList<checks::Finding>> result;
    QString failure;
    const int total = int(scope.rules.size());

    // The maximum is the number of chosen rules. With auto close and reset off, the dialog stays
    // up at full progress until the worker hides it.
    QProgressDialog progress(tr("Contrôles en cours..."), tr("Annuler"), 0, total, this);
    progress.setObjectName(QStringLiteral("checkProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(200);
    // Sets the stop flag, which the progress callback and the error handler read, and interrupts
    // the statement under way, if any.
    const auto cancel = [&] {
        stop.store(true);
        const std::lock_guard lock(runningMutex);
        if (running)
            running->cancelRunning();
    };
    connect(&progress, &QProgressDialog::canceled, this, cancel);
    QTimer poll;
    // Polled on the GUI thread every 50 ms instead of signalled from the worker. With three rules
    // and one done, the label reads "Contrôle 2 sur 3 : " followed by the second chosen rule's
    // title.
    connect(&poll, &QTimer::timeout, &progress, [&] {
        progress.setValue(done.load());
        if (done.load() < total)
            progress.setLabelText(tr("Contrôle %1 sur %2 : %3")
                                      .arg(done.load() + 1)
                                      .arg(total)
                                      .arg(checks::ruleOf(scope.rules.value(done.load())).title));
    });
    poll.start(50);

    // The rules read the whole folder on a connection of their own, off this thread; a
    // cancel stops the statement running in the engine.
    std::thread worker([&] {
        // Declared outside the try so it still exists when running is cleared below, whether the
        // run succeeded or threw.
        da::Connection connection;
        try {
            connection.open(databaseName, password);
            connection.setCancellable(true);
            {
                const std::lock_guard lock(runningMutex);
                running = &connection;
            }
            // The callback receives the number of finished rules; returning false after a cancel
            // asks the run to stop.
            result = checks::CheckRun(connection, settings).run(scope, [&](int finished, int) {
                done.store(finished);
                return !stop.load();
            });
        } catch (const da::DbError& error) {
            // An error after a cancel is expected from the interrupted statement and is not
            // reported. Any error leaves no result.
            if (!stop.load())
                failure = kit::ErrorDisplay::text(error);
            result.reset();
        }
        {
            const std::lock_guard lock(runningMutex);
            running = nullptr;
        }
        // Queued to the GUI thread, where hiding the dialog ends progress.exec().
        QMetaObject::invokeMethod(
            &progress, [&progress] { progress.hide(); }, Qt::QueuedConnection);
    });
    progress.exec();
    // Always called, so a worker still running is stopped before the join. The join must come
    // before this function returns, because the worker holds these locals by reference.
    cancel();
    worker.join();
    poll.stop();
    if (!failure.isEmpty())
        kit::ErrorDisplay::show(failure, this);
    // The cancel after exec always sets stop, so done < total is what tells a cancelled run from a
    // finished one. A cancelled run's partial result is dropped and nullopt is returned, as for a
    // failure.
    if (stop.load() && failure.isEmpty() && result && done.load() < total)
        result.reset();
    return result;
}

bool TF_Controles::run() {
    const checks::CheckScope chosen = scope();
    // With no rule checked, the user is told and nothing runs.
    if (chosen.rules.isEmpty()) {
        kit::dialogs().message(this, kit::DialogService::Icon::Information, windowTitle(),
                               tr("Cochez au moins une règle à lancer."));
        return false;
    }
    checks::CheckSettings settings;
    // The thresholds are read fresh from the folder and written back only when a box differs, e.g.
    // days 30 read and 45 chosen.
    bool ready = kit::ErrorDisplay::run(
        [&] {
            settings = checks::CheckSettings::read(connection_);
            // The folder keeps the settings chosen; unchanged, nothing is written.
            if (settings.daysWithoutLines != daysBox->value() || settings.priceFactor != factorBox->value()) {
                settings.daysWithoutLines = daysBox->value();
                settings.priceFactor = factorBox->value();
                settings.write(connection_);
            }
        },
        this);
    if (!ready)
        return false;
    // Returns nullopt on cancel or failure, leaving findings_ and the list as they were.
    std::optional<QList<checks::Finding>> found = runOnThread(chosen, settings);
    if (!found)
        return false;
    // Earlier acceptances are marked before the results replace findings_. If marking fails, the
    // previous findings stay shown.
    ready = kit::ErrorDisplay::run([&] { checks::AcceptedFindings(connection_).mark(*found); }, this);
    if (!ready)
        return false;
    findings_ = std::move(*found);
    // Becomes the printed report's heading; a missing start or end date reads "début" or "ce
    // jour".
    scopeText_ =
        tr("Bons du %1 au %2 — %3")
            .arg(chosen.from.isValid() ? QLocale().toString(chosen.from, QStringLiteral("dd/MM/yyyy"))
                                       : tr("début"),
                 chosen.to.isValid() ? QLocale().toString(chosen.to, QStringLiteral("dd/MM/yyyy"))
                                     : tr("ce jour"),
                 subdivisionBox->currentText());
    showFindings();
    return true;
}

void TF_Controles::showFindings() {
    QHash<int, int> counts;
    QVector<QMetaType> types(listFields.size(), QMetaType::fromType<QString>());
    types[0] = QMetaType::fromType<int>();
    types[6] = QMetaType::fromType<QDate>();
    da::ColumnStore store(types);
    shown_.clear();
    // Grouped by rule: the rules in their order, each one's findings as found.
    for (const checks::Rule& rule : checks::rules())
        for (int index = 0; index < findings_.size(); ++index) {
            const checks::Finding& finding = findings_.at(index);
            if (finding.rule != rule.code)
                continue;
            if (finding.isAccepted() && !showAccepted->isChecked())
                continue;
            // Counts only the shown findings, so the counts in the rule list drop when accepted
            // ones are hidden. The label below counts every finding.
            ++counts[rule.code];
            shown_ << index;
            // An absent acceptance date is a null QVariant typed as QDate, so the column keeps its
            // date type.
            store.appendRow(QVector<QVariant>{finding.rule, rule.title, finding.record, finding.problem,
                                              finding.figures, finding.acceptedBy,
                                              finding.acceptedOn.isValid()
                                                  ? QVariant(finding.acceptedOn.date())
                                                  : QVariant(QMetaType::fromType<QDate>()),
                                              finding.reason, finding.table, finding.key.toString()});
        }
    list_->assign(listFields, std::move(store));
    for (int index = 0; index < ruleList->count(); ++index) {
        QListWidgetItem* item = ruleList->item(index);
        const int code = item->data(Qt::UserRole).toInt();
        item->setText(ruleCaption(checks::ruleOf(code), counts.value(code)));
    }
    int accepted = 0;
    for (const checks::Finding& finding : std::as_const(findings_))
        accepted += finding.isAccepted() ? 1 : 0;
    countLabel->setText(
        tr("%1 anomalie(s) à voir, %2 acceptée(s)").arg(findings_.size() - accepted).arg(accepted));
    // The current row may now point at another finding or at none, so the buttons are
    // re-evaluated.
    followSelection();
}

QList<checks::Finding> TF_Controles::shownFindings() const {
    QList<checks::Finding> shown;
    for (const int index : shown_)
        shown << findings_.at(index);
    return shown;
}

// Returns -1 when no row is current or the row lies beyond shown_.
int TF_Controles::currentIndex() const {
    const int row = list_->currentRow();
    return row >= 0 && row < shown_.size() ? shown_.at(row) : -1;
}

void TF_Controles::followSelection() {
    const int index = currentIndex();
    acceptButton->setEnabled(index >= 0 && !findings_.at(index).isAccepted());
    withdrawButton->setEnabled(index >= 0 && findings_.at(index).isAccepted());
}

// Selects the first shown row of that rule. If the rule has no shown finding, for example only
// hidden accepted ones, the selection is left unchanged.
void TF_Controles::jumpToRule(int code) {
    for (int row = 0; row < shown_.size(); ++row)
        if (findings_.at(shown_.at(row)).rule == code) {
            list_->setCurrentRow(row);
            return;
        }
}

// Asks for a reason of up to 200 characters; a cancel or a blank reason accepts nothing. The
// change is made on a copy, and findings_ is updated only once the write to the database has gone
// through.
bool TF_Controles::acceptCurrent() {
    const int index = currentIndex();
    if (index < 0 || findings_.at(index).isAccepted())
        return false;
    kit::DialogService::InputOptions options;
    options.maxLength = 200;
    const std::optional<QString> reason =
        kit::dialogs().input(this, tr("Accepter"),
                             tr("Pourquoi cette anomalie est-elle acceptée ?\n%1 : %2")
                                 .arg(findings_.at(index).record, findings_.at(index).problem),
                             QString(), options);
    if (!reason || reason->trimmed().isEmpty())
        return false;
    const auto& provider = checks::userNameProvider();
    const QString user = provider ? provider() : QString();
    checks::Finding accepted = findings_.at(index);
    if (!kit::ErrorDisplay::run(
            [&] { checks::AcceptedFindings(connection_).accept(accepted, reason->trimmed(), user); }, this))
        return false;
    findings_[index] = accepted;
    showFindings();
    return true;
}

bool TF_Controles::withdrawCurrent() {
    const int index = currentIndex();
    if (index < 0 || !findings_.at(index).isAccepted())
        return false;
    // The database goes first; the local acceptance fields are cleared only if the withdrawal
    // succeeded.
    if (!kit::ErrorDisplay::run([&] { checks::AcceptedFindings(connection_).withdraw(findings_.at(index)); },
                                this))
        return false;
    checks::Finding& finding = findings_[index];
    finding.acceptedBy.clear();
    finding.acceptedOn = {};
    finding.reason.clear();
    showFindings();
    return true;
}

// Returns false without a current finding or without a registered opener; otherwise returns what
// the opener returns.
bool TF_Controles::openCurrent() {
    const int index = currentIndex();
    const auto& opener = checks::recordOpener();
    if (index < 0 || !opener)
        return false;
    return opener(connection_, findings_.at(index), this);
}

// Looks for controles.fr3 in the etat folder whatever its case, falling back to the exact name.
// Bindings are cleared so repeated prints do not accumulate them. The heading dataset gets a
// single row of today's date and scopeText_. The report is bound to list_, which holds only the
// shown findings.
bool TF_Controles::prepareReport() {
    const SiteFolder site;
    const QString file = QStringLiteral("controles.fr3");
    QString path = SiteFolder::findCaseInsensitive(site.etatDir(), file);
    if (path.isEmpty())
        path = QDir(site.etatDir()).filePath(file);
    report_.load(path);
    report_.bindings().clear();
    heading_->clearRows();
    heading_->appendRow({QDate::currentDate(), scopeText_});
    report_.bind(list_);
    report_.bind(heading_);
    return report_.prepare();
}

// Any exception from loading, preparing or the preview is shown through ErrorDisplay.
void TF_Controles::print() {
    kit::ErrorDisplay::run(
        [this] {
            prepareReport();
            report_.showPreview(this);
        },
        this);
}
