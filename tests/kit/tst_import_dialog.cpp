// The import dialog driven as the user drives it: the file chosen, the sheet chooser of a
// workbook, a file or sheet without rows, the mapping boxes with their captions, the dry run
// made stale by any change and shown whole or refused rows only, the import with its progress
// and "Annuler", a refused row, the summary of what was refused, options offered as last ticked.
#include "ScriptedDialogs.h"
#include "SheetFiles.h"
#include "TestSite.h"
#include "dataaccess/StoredProc.h"
#include "kit/ImportDialog.h"
#include "kit/ImportPreviewModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace kit;

namespace {

// A list of registrations and names written into the vehicles table, checked only for the
// names the test refuses; the registrations already stored are read once by prepare().
class Registrations : public ImportTarget {
public:
    explicit Registrations(const da::Connection& db) : db_(db) {}

    QList<ImportField> fields() const override {
        return {{"IMATRTICULE_VEHICULE", keyCaption, {}, true}, {"NOM_VEHICULE", "Véhicule"}};
    }
    QString keyField() const override { return "IMATRTICULE_VEHICULE"; }
    QList<ImportOption> options() const override { return {{"bus", "Refuser les bus"}}; }
    void prepare(const QSet<QString>& options) override {
        ++prepared;
        refuseBuses_ = options.contains("bus");
        stored_.clear();
        for (const da::Row& row : db_.select("select IMATRTICULE_VEHICULE from VEHICULE").rows)
            stored_ << row.value(0).toString();
    }
    QString check(ImportRow& row) const override {
        return refuseBuses_ && row.text("NOM_VEHICULE") == "Bus" ? QStringLiteral("Pas de bus.") : QString();
    }
    bool isStored(const QString& key) const override { return stored_.contains(key); }
    ImportWriter writer() override {
        return [this](const ImportRow& row) {
            da::StoredProc(db_, "VEHICULE_INS")
                .set("IMATRTICULE_VEHICULE", row.text("IMATRTICULE_VEHICULE"))
                .set("NOM_VEHICULE", row.text("NOM_VEHICULE"))
                .execute();
            if (slowMs > 0)
                QThread::msleep(ulong(slowMs));
        };
    }

    int prepared = 0;
    int slowMs = 0;
    QString keyCaption = QStringLiteral("Immatricule");

private:
    const da::Connection& db_;
    bool refuseBuses_ = false;
    QSet<QString> stored_;
};

QByteArray registrations(int count, const QString& last = {}) {
    QByteArray text = "Immatricule;Véhicule\r\n";
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("%1-A-16;%2\r\n").arg(i).arg(i % 2 ? "Camion" : "Bus").toUtf8();
    if (!last.isEmpty())
        text += last.toUtf8() + ";Dernier\r\n";
    return text;
}

QPushButton* button(QWidget* dialog, const char* name) {
    return dialog->findChild<QPushButton*>(name);
}

void click(QWidget* dialog, const char* name) {
    QPushButton* b = button(dialog, name);
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks "Annuler" of the progress dialog as soon as it shows.
void cancelWhenShown(bool& seen, QObject* context) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [&seen, timer] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress)
            return;
        timer->stop();
        seen = true;
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    });
    timer->start(5);
}

struct Fixture {
    TestSite site;
    std::unique_ptr<da::Connection> db;
    ScriptedDialogs* dialogs = nullptr;
    Registrations* target = nullptr;
    std::unique_ptr<ImportDialog> dialog;

    Fixture() {
        site.addWorkingFolder("ATELIER.TRV", false);
        db = site.connect();
        dialogs = ScriptedDialogs::install();
        auto owned = std::make_unique<Registrations>(*db);
        target = owned.get();
        // The dialog remembers the options ticked by its title: a title of each test's own.
        dialog = std::make_unique<ImportDialog>(
            *db, std::move(owned), QStringLiteral("Importer – %1").arg(QTest::currentTestFunction()));
        dialog->show();
    }
    int stored() const { return site.connect()->scalar("select count(*) from VEHICULE").toInt(); }
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = site.path() + '/' + name;
        writeFile(path, bytes);
        return path;
    }
    void choose(const QString& path) {
        dialogs->answerPath(path);
        click(dialog.get(), "chooseFileButton");
    }
};

} // namespace

class TestImportDialog : public QObject {
    Q_OBJECT

private slots:
    void fileSheetsAndMapping() {
        Fixture f;
        QAbstractItemModelTester tester(f.dialog->preview());
        auto* sheetBox = f.dialog->findChild<QComboBox*>("sheetBox");
        auto* registration = f.dialog->findChild<QComboBox*>("mapping_IMATRTICULE_VEHICULE");
        // Each mapping box has its caption for label; a required field says so.
        for (QLabel* label : f.dialog->findChildren<QLabel*>())
            if (label->buddy() == registration)
                QCOMPARE(label->text(), "Immatricule *");
        QVERIFY(!button(f.dialog.get(), "checkButton")->isEnabled());

        const QString ods = f.site.path() + "/parc.ods";
        writeOds(ods, {{"Véhicule", "IMMATRICULE"}, {"Camion", "1-A-16"}}, "Parc");
        f.choose(ods);
        QVERIFY(sheetBox->isVisible());
        QCOMPARE(sheetBox->currentText(), "Notes");
        QCOMPARE(registration->currentText(), "(aucune)");
        sheetBox->setCurrentIndex(1);
        emit sheetBox->activated(1);
        QCOMPARE(registration->currentText(), "IMMATRICULE");
        QCOMPARE(registration->count(), 3); // "(aucune)" and the two columns

        // A file that cannot be read is explained and the one loaded stays.
        f.choose(f.file("casse.xlsx", "PK\x03\x04 pas un classeur"));
        QCOMPARE(f.dialogs->shown().last().icon, DialogService::Icon::Warning);
        QCOMPARE(f.dialog->findChild<QLineEdit*>("fileEdit")->text(), QDir::toNativeSeparators(ods));

        f.choose(f.file("liste.csv", registrations(2)));
        QVERIFY(!sheetBox->isVisible());
        click(f.dialog.get(), "checkButton");
        QCOMPARE(f.dialog->preview()->acceptedCount(), 2);
        QVERIFY(button(f.dialog.get(), "importRowsButton")->isEnabled());
    }

    // Any change after the dry run calls for another before importing: the option, the mapping.
    void changesMakeTheDryRunStale() {
        Fixture f;
        f.choose(f.file("liste.csv", registrations(4)));
        click(f.dialog.get(), "checkButton");
        QCOMPARE(f.dialog->preview()->acceptedCount(), 4);
        f.dialog->findChild<QCheckBox*>("option_bus")->setChecked(true);
        QVERIFY(!button(f.dialog.get(), "importRowsButton")->isEnabled());
        QCOMPARE(f.dialog->preview()->rowCount(), 0);
        click(f.dialog.get(), "checkButton");
        QCOMPARE(f.dialog->preview()->acceptedCount(), 2);
        QCOMPARE(f.target->prepared, 2); // the folder is read once per dry run

        auto* name = f.dialog->findChild<QComboBox*>("mapping_NOM_VEHICULE");
        name->setCurrentIndex(0);
        emit name->activated(0);
        QVERIFY(!button(f.dialog.get(), "importRowsButton")->isEnabled());
        click(f.dialog.get(), "checkButton");
        QCOMPARE(f.dialog->preview()->acceptedCount(), 4);
        f.dialog->runImport();
        QCOMPARE(f.stored(), 4);
    }

    // A cancel, or a row the database refuses, writes nothing and leaves the dry run ready for
    // another try; a whole import is summed up and cannot be run twice.
    void importEndings_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << true << QString() << 0
                                   << "Importation annulée : aucune ligne n'a été enregistrée.";
        QTest::newRow("a row refused") << false << QString(31, u'X') << 0
                                       << "L'importation a échoué : aucune ligne n'a été enregistrée.";
        QTest::newRow("whole") << false << QString() << 399 << "399 lignes importées, 1 refusée.";
    }

    void importEndings() {
        QFETCH(bool, cancel);
        QFETCH(QString, last);
        QFETCH(int, imported);
        QFETCH(QString, message);
        Fixture f;
        da::StoredProc(*f.db, "VEHICULE_INS").set("IMATRTICULE_VEHICULE", "7-A-16").execute();
        f.choose(f.file("liste.csv", registrations(400, last)));
        click(f.dialog.get(), "checkButton");
        QCOMPARE(f.dialog->preview()->rejectedCount(), 1); // 7-A-16 is stored already
        f.target->slowMs = cancel ? 2 : 0;
        bool seen = false;
        QObject context;
        if (cancel)
            cancelWhenShown(seen, &context);
        click(f.dialog.get(), "importRowsButton");
        QCOMPARE(seen, cancel);
        QCOMPARE(f.dialogs->lastMessage().section('\n', 0, 0), message);
        QCOMPARE(f.stored(), 1 + imported);
        QCOMPARE(f.dialog->importedCount(), imported);
        QCOMPARE(button(f.dialog.get(), "importRowsButton")->isEnabled(), imported == 0);
        // Another go: after a cancel it imports, after a refusal it fails again, after a whole
        // import there is nothing left to import.
        f.target->slowMs = 0;
        f.dialog->runImport();
        QCOMPARE(f.stored(), 1 + (last.isEmpty() ? 399 : 0));
    }

    // A file without rows is said, by its name for a text file, by the sheet's for a workbook;
    // a workbook's sheet without rows stays loaded so that another sheet can be chosen.
    void filesWithoutRowsAreSaid_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("csv with its headers only")
            << "entetes.csv"
            << "Le fichier « entetes.csv » ne contient aucune ligne sous ses en-têtes." << false;
        QTest::newRow("empty csv") << "vide.csv"
                                   << "Le fichier « vide.csv » ne contient aucune ligne." << false;
        QTest::newRow("workbook with its headers only")
            << "entetes.xlsx"
            << "La feuille « Parc » ne contient aucune ligne sous ses en-têtes." << false;
        QTest::newRow("workbook whose first sheet is a note")
            << "notes.ods"
            << "La feuille « Notes » ne contient aucune ligne sous ses en-têtes." << true;
    }
    void filesWithoutRowsAreSaid() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, loaded);
        Fixture f;
        const QString path = f.site.path() + '/' + name;
        if (name == "entetes.csv")
            writeFile(path, "Immatricule;Véhicule\r\n");
        else if (name == "vide.csv")
            writeFile(path, "");
        else if (name == "entetes.xlsx")
            writeXlsx(path, {{"Immatricule", "Véhicule"}}, "Parc");
        else
            writeOds(path, {{"Immatricule", "Véhicule"}, {"1-A-16", "Camion"}}, "Parc");
        f.choose(path);
        auto* counts = f.dialog->findChild<QLabel*>("countsLabel");
        if (loaded) {
            QCOMPARE(f.dialogs->messages(), QStringList());
            QCOMPARE(counts->text(), message);
            QVERIFY(!button(f.dialog.get(), "checkButton")->isEnabled());
            auto* sheetBox = f.dialog->findChild<QComboBox*>("sheetBox");
            sheetBox->setCurrentIndex(1);
            emit sheetBox->activated(1);
            QCOMPARE(counts->text(), QString());
            click(f.dialog.get(), "checkButton");
            QCOMPARE(counts->text(), "1 ligne acceptée, 0 refusée.");
        } else {
            QCOMPARE(f.dialogs->messages(), QStringList{message});
            QCOMPARE(f.dialog->findChild<QLineEdit*>("fileEdit")->text(), QString());
            QVERIFY(!button(f.dialog.get(), "checkButton")->isEnabled());
        }
    }

    void rowsWhoseColumnsAreEmptyAreSaid() {
        Fixture f;
        f.choose(f.file("autre.csv", "Immatricule;Véhicule;Remarque\r\n;;vu\r\n;;revu\r\n"));
        click(f.dialog.get(), "checkButton");
        QCOMPARE(f.dialog->preview()->rowCount(), 0);
        QCOMPARE(f.dialog->findChild<QLabel*>("countsLabel")->text(),
                 "Aucune ligne à importer : les colonnes choisies sont vides sur chaque ligne.");
    }

    // Each dry run, and each change of what the grid shows, is one reset of the preview: no
    // work per row for the view, nor for a screen reader following it. The refused rows can be
    // shown alone, and the import still writes every accepted row.
    void theRefusedRowsShownAlone() {
        Fixture f;
        QAbstractItemModelTester tester(f.dialog->preview());
        auto* rejectedOnly = f.dialog->findChild<QCheckBox*>("rejectedOnlyBox");
        f.dialog->findChild<QCheckBox*>("option_bus")->setChecked(true);
        f.choose(f.file("liste.csv", registrations(30)));
        QVERIFY(!rejectedOnly->isEnabled());
        QSignalSpy resets(f.dialog->preview(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(f.dialog->preview(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(f.dialog->preview(), &QAbstractItemModel::dataChanged);
        click(f.dialog.get(), "checkButton");
        QCOMPARE(resets.size(), 1);
        QVERIFY(rejectedOnly->isEnabled());
        QCOMPARE(f.dialog->preview()->rowCount(), 30);

        rejectedOnly->setChecked(true);
        QCOMPARE(resets.size(), 2);
        const QAbstractItemModel* shown = f.dialog->preview();
        QCOMPARE(shown->rowCount(), 15);
        for (int r = 0; r < shown->rowCount(); ++r) {
            QCOMPARE(shown->index(r, ImportPreviewModel::VerdictColumn).data().toString(), "Rejeté");
            QCOMPARE(shown->index(r, ImportPreviewModel::MessageColumn).data().toString(), "Pas de bus.");
            QCOMPARE(shown->index(r, ImportPreviewModel::LineColumn).data().toInt(), 2 * r + 3);
        }
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 0);
        click(f.dialog.get(), "importRowsButton");
        QCOMPARE(f.stored(), 15);
        rejectedOnly->setChecked(false);
        QCOMPARE(shown->rowCount(), 30);
    }

    // The preview's heads are never cut, however narrow their column's cells or long their
    // caption, before the dry run as after it.
    void headsAreNeverCut_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("short") << "Immatricule";
        QTest::newRow("wider than the widest cells")
            << "Numéro d'immatriculation du véhicule ou de la machine, tel qu'il figure sur la carte grise";
    }
    void headsAreNeverCut() {
        QFETCH(QString, caption);
        Fixture f;
        auto target = std::make_unique<Registrations>(*f.db);
        target->keyCaption = caption;
        ImportDialog dialog(*f.db, std::move(target), "Importer");
        dialog.show();
        QVERIFY(dialog.loadFile(f.file("liste.csv", (caption + ";Véhicule\r\n1;B\r\n2;C\r\n").toUtf8())));
        QHeaderView* heads = dialog.findChild<QTableView*>("previewView")->horizontalHeader();
        const auto checkHeads = [&] {
            for (int c = 0; c < dialog.preview()->columnCount(); ++c)
                QVERIFY2(heads->sectionSize(c) >= heads->sectionSizeHint(c),
                         qPrintable(dialog.preview()->headerData(c, Qt::Horizontal).toString()));
        };
        checkHeads();
        click(&dialog, "checkButton");
        QCOMPARE(dialog.preview()->rowCount(), 2);
        checkHeads();
    }

    // An option ticked is offered ticked again by the next dialog of that title, not by another.
    void optionsAreOfferedAsLastTicked() {
        Fixture f;
        auto optionOf = [](QDialog& dialog) { return dialog.findChild<QCheckBox*>("option_bus"); };
        const QString title = f.dialog->windowTitle();
        QVERIFY(!optionOf(*f.dialog)->isChecked());
        optionOf(*f.dialog)->setChecked(true);
        f.dialog.reset();
        ImportDialog again(*f.db, std::make_unique<Registrations>(*f.db), title);
        QVERIFY(optionOf(again)->isChecked());
        ImportDialog other(*f.db, std::make_unique<Registrations>(*f.db), title + " – Chauffeurs");
        QVERIFY(!optionOf(other)->isChecked());
        optionOf(again)->setChecked(false);
        ImportDialog third(*f.db, std::make_unique<Registrations>(*f.db), title);
        QVERIFY(!optionOf(third)->isChecked());
    }

    void summaryNamesTheFirstRefusals() {
        Fixture f;
        f.dialog->findChild<QCheckBox*>("option_bus")->setChecked(true);
        f.choose(f.file("liste.csv", registrations(30)));
        click(f.dialog.get(), "checkButton");
        click(f.dialog.get(), "importRowsButton");
        const QStringList lines = f.dialogs->lastMessage().split('\n');
        QCOMPARE(lines.first(), "15 lignes importées, 15 refusées.");
        QCOMPARE(lines.filter("Pas de bus.").size(), 10);
        QCOMPARE(lines.value(2), "Ligne 3 : Pas de bus.");
        QCOMPARE(lines.last(), "… et 5 autres : « Enregistrer les refus… » les donne tous.");

        f.dialogs->answerPath(f.site.path() + "/refus.csv");
        click(f.dialog.get(), "saveRejectedButton");
        QFile saved(f.site.path() + "/refus.csv");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()).count("Pas de bus."), 15);
    }
};

QTEST_MAIN(TestImportDialog)
#include "tst_import_dialog.moc"
