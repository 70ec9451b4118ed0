// Progress of long work on the user-interface thread: shown only once the work is long,
// cancelled from its dialog, plugged into a dataset's fetch.
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/Dataset.h"
#include "kit/ProgressDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using kit::ProgressDisplay;

namespace {

// What the user saw of the progress dialog before clicking its "Annuler".
struct Seen {
    bool dialog = false;
    qint64 afterMs = -1;
    QString label;
    QString button;
};

// Watches for the progress dialog and cancels it as a user would, with a click.
void cancelWhenShown(Seen& seen, const QElapsedTimer& clock, QObject* context) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [&seen, &clock, timer] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        seen.dialog = true;
        seen.afterMs = clock.elapsed();
        seen.label = dialog->findChild<QLabel*>()->text();
        auto* button = dialog->findChild<QPushButton*>();
        seen.button = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    timer->start(5);
}

} // namespace

class TestProgressDisplay : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void shortWorkShowsNothing() {
        ProgressDisplay progress(nullptr, "Court");
        for (int i = 0; i < 1000; ++i)
            QVERIFY(progress.step(i));
        QVERIFY(!QApplication::activeModalWidget());
    }

    void longWorkShowsACancellableDialog() {
        QWidget window;
        window.setWindowTitle("Liste");
        window.show();
        QObject context;
        Seen seen;
        QElapsedTimer clock;
        clock.start();
        {
            ProgressDisplay progress(&window, "Chargement des bons", 100000);
            cancelWhenShown(seen, clock, &context);
            int done = 0;
            while (progress.step(done) && clock.elapsed() < 10000) {
                QThread::msleep(1);
                ++done;
            }
            QVERIFY(progress.wasCancelled());
            QVERIFY(!progress.step(done + 1));
        }
        QVERIFY(seen.dialog);
        QVERIFY2(seen.afterMs >= ProgressDisplay::kShowAfterMs, qPrintable(QString::number(seen.afterMs)));
        QCOMPARE(seen.label, QString("Chargement des bons"));
        QCOMPARE(seen.button, QString("Annuler"));
        // The dialog went with the scope.
        QVERIFY(!window.findChild<QProgressDialog*>());
    }

    void cancelsADatasetFetch() {
        const QString path = dir.filePath("p.fdb");
        da::DatabaseCreator::createEmpty(path);
        da::Connection db;
        db.open(path);
        da::Dataset rows(&db, "LIGNES",
                         "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 0; "
                         "WHILE (N < 100000000) DO BEGIN N = N + 1; SUSPEND; END END");
        QObject context;
        Seen seen;
        QElapsedTimer clock;
        clock.start();
        {
            ProgressDisplay progress(nullptr, "Lecture");
            progress.watch(rows);
            cancelWhenShown(seen, clock, &context);
            QVERIFY(!rows.open());
        }
        QVERIFY(seen.dialog);
        QVERIFY(seen.label.startsWith("Lecture\n"));
        QVERIFY(!rows.isOpen());
        QCOMPARE(rows.count(), 0);
        // The display is gone and no longer hooked to the dataset.
        rows.setSql("select 1 as UN from RDB$DATABASE");
        QVERIFY(rows.open());
        QCOMPARE(rows.count(), 1);
    }
};

QTEST_MAIN(TestProgressDisplay)
#include "tst_progress_display.moc"
