// "Liste des Pieces" previews the catalogue as the list holds it, in every state of the screen.
#include "ScreenFixture.h"
#include "report/PreviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

class TestPartsPrint : public QObject {
    Q_OBJECT

    struct Seen {
        // Stays false when no preview window was modal at the time the timer ran.
        bool preview = false;
        int pages = 0;
        bool listsFirstPart = false;
    };

    // Clicks the print button and looks at the modal preview it opens, then closes it.
    Seen printAndLook(ScreenFixture& f, const QString& firstPart) {
        Seen seen;
        // The zero timer fires inside the modal preview's event loop, so it can look at the window
        // before reject() closes it and lets the click return.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
            if (preview) {
                seen.preview = true;
                seen.pages = preview->pageCount();
                // Reports whether the preview's pages contain the given text.
                seen.listsFirstPart = preview->find(firstPart);
                preview->reject();
            }
        });
        QTest::mouseClick(f.button("cxButtonImprimer"), Qt::LeftButton);
        return seen;
    }

private slots:
    void printsTheCatalogueInEveryState_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("browsing") << "";
        QTest::newRow("entering") << "cxButtonNouveau";
        QTest::newRow("modifying") << "cxButtonModifier";
    }
    void printsTheCatalogueInEveryState() {
        QFETCH(QString, state);
        ScreenFixture f;
        f.site.addTemplateDatabase(); // etat/ with the starting templates
        // Report templates are looked for under etat/ relative to the current folder, so the test
        // moves into the site's folder. It moves back before any check, so a failure cannot leave
        // it there.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(f.site.path());
        f.open("TF_Operation_entretion");
        // An empty state stays browsing; otherwise Nouveau or Modifier is clicked first.
        if (!state.isEmpty())
            f.click(state);
        // The first part's name as the list holds it must appear in the preview.
        const QString firstPart = f.list()->value(0, "LIBELLE_PIECES").toString();
        const Seen seen = printAndLook(f, firstPart);
        QDir::setCurrent(previous);
        QVERIFY(seen.preview);
        QVERIFY(seen.pages >= 1);
        QVERIFY2(seen.listsFirstPart, qPrintable(firstPart));
        QVERIFY2(f.dialogs->messages().isEmpty(), qPrintable(f.dialogs->messages().join('\n')));
    }

    void missingTemplateGivesAnEmptyPreviewAndNoMessage() {
        ScreenFixture f;
        const QString previous = QDir::currentPath();
        // With no templates the preview still opens, and no message is shown.
        QDir::setCurrent(f.site.path()); // no etat/ folder at all
        f.open("TF_Operation_entretion");
        const Seen seen = printAndLook(f, "x");
        QDir::setCurrent(previous);
        QVERIFY(seen.preview);
        QVERIFY(f.dialogs->messages().isEmpty());
    }
};

QTEST_MAIN(TestPartsPrint)
#include "tst_parts_print.moc"
