// Every window of the program, shown as on a 1024 x 600 screen and filled from the sample folder:
// its captions are whole, its amounts show all their digits, and every text reads clearly on what
// it is drawn on (4.5:1 at least), disabled texts included.
#include "ScriptedDialogs.h"
#include "kit/Contrast.h"
#include "kit/Grid.h"
#include "kit/ProgramLocale.h"
#include "kit/ProgramPalette.h"
#include "kit/TileMenu.h"
#include "shell/SnapshotRunner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The screen every window is shown at; captionsWholeOnSmallScreen also requires the window's own
// width and height to stay within it.
const QSize smallScreen(1024, 600);

// Names a widget in failure lines by its class and object name, with "(sans nom)" when the object
// has no name, so each reported line points at one widget.
QString describe(const QWidget* widget) {
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                       widget->objectName().isEmpty() ? QStringLiteral("(sans nom)")
                                                                      : widget->objectName());
}

// A caption as it is drawn: the mnemonic's ampersand left out.
QString drawnCaption(QString text) {
    // Static, so the pattern is compiled once; "&(.)" takes an ampersand with the character after
    // it and keeps only that character, so "&Fichier" becomes "Fichier" and "&&" becomes a single
    // "&".
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return text.replace(mnemonic, QStringLiteral("\\1"));
}

// Width in pixels of the longest line of a caption that may span several lines: for "Ok\nAnnuler"
// it is the advance of "Annuler". An empty text splits into one empty line and gives 0.
int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Every check skips hidden widgets and those laid out with no width or height, since nothing of
// them is drawn.
bool shown(const QWidget* widget) {
    return widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

// Why a caption of the window is cut, one line each; empty when every caption is whole.
QStringList cutCaptions(const QWidget& window) {
    QStringList cut;
    // Adds a line only when the needed pixels exceed the room: needed 130 for room 120 gives "… :
    // 130 px pour 120", while 120 for 120 passes.
    const auto report = [&](const QWidget* widget, const QString& text, int needed, int room) {
        if (needed > room)
            cut << QStringLiteral("%1 « %2 » : %3 px pour %4")
                       .arg(describe(widget), text)
                       .arg(needed)
                       .arg(room);
    };
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const QString text = drawnCaption(button->text());
        if (!shown(button) || text.isEmpty())
            continue;
        const QFontMetrics metrics(button->font());
        // An icon drawn before the caption takes its width plus 4 pixels of spacing; a button
        // without an icon adds nothing.
        const int iconRoom = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            // The style computes the push button's contents rectangle from an option filled from
            // the button, so the room is what the current style leaves inside the frame and
            // padding.
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            const QRect contents =
                push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            report(button, text, widestLine(metrics, text) + iconRoom, contents.width());
        } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
            // Icon-only tool buttons draw no caption, so there is nothing to measure.
            if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            // The room is the contents width less 4 pixels, and less the icon room only when the
            // text sits beside the icon; text under the icon gets the full width.
            const int room = tool->contentsRect().width() - 4 -
                             (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? iconRoom : 0);
            report(button, text, widestLine(metrics, text), room);
        } else {
            QStyleOptionButton option;
            option.initFrom(button);
            // Any button that is neither a push nor a tool button is measured as a radio button if
            // it is one, and otherwise with the check box contents rectangle.
            const QStyle::SubElement element = qobject_cast<QRadioButton*>(button)
                                                   ? QStyle::SE_RadioButtonContents
                                                   : QStyle::SE_CheckBoxContents;
            const QRect contents = button->style()->subElementRect(element, &option, button);
            report(button, text, widestLine(metrics, text) + iconRoom, contents.width());
        }
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // A label showing a pixmap draws no text, so it is skipped like hidden and empty ones.
        if (!shown(label) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        // The label's margin is taken off all four sides of its contents rectangle.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        // AutoText counts as rich when Qt::mightBeRichText guesses so, which is how the label
        // itself decides.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        // A wrapping label is cut when it is too low rather than too narrow: the height it asks
        // for at its current width is compared with the height it was given.
        if (label->wordWrap()) {
            const int height = label->heightForWidth(label->width());
            report(label, label->text(), height, label->height());
            continue;
        }
        int needed = 0;
        // Rich text is laid out in a QTextDocument with the label's font and no document margin;
        // the ideal width is rounded up, so 101.3 pixels needs 102.
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            needed = int(std::ceil(document.idealWidth()));
        } else {
            // Plain text is measured line by line, with the mnemonic ampersands taken out first.
            needed = widestLine(label->fontMetrics(), drawnCaption(label->text()));
        }
        report(label, label->text(), needed, room.width());
    }
    // A group box title needs its advance plus 12 pixels, measured against the whole width of the
    // box.
    for (QGroupBox* group : window.findChildren<QGroupBox*>())
        if (shown(group) && !group->title().isEmpty())
            report(group, group->title(),
                   group->fontMetrics().horizontalAdvance(drawnCaption(group->title())) + 12, group->width());
    for (kit::Tile* tile : window.findChildren<kit::Tile*>()) {
        if (!shown(tile))
            continue;
        int height = 0;
        // Each painted text of a tile adds its wrapped height within its own area and flags; the
        // sum is then compared with the tile's height less 12 pixels.
        for (const kit::Tile::PaintedText& text : tile->paintedTexts()) {
            if (text.text.isEmpty())
                continue;
            const QFontMetrics metrics(text.font);
            // A word wider than the tile is cut whatever the wrapping.
            for (const QString& word : text.text.split(QRegularExpression(QStringLiteral("\\s+"))))
                report(tile, word, metrics.horizontalAdvance(word), text.area.width());
            height += metrics.boundingRect(text.area, text.flags, text.text).height();
        }
        report(tile, tile->text1(), height, tile->height() - 12);
    }
    return cut;
}

// A figure as the grids show amounts and counts: digits, group spaces, a decimal comma, a sign.
bool isFigure(const QString& text) {
    // An optional sign, a first digit, then digits or group spaces (plain, no-break or narrow
    // no-break), then an optional comma and decimals: "-1 234,50" matches, while "1.5" or "12 €"
    // do not. The text is trimmed before matching.
    static const QRegularExpression figure(QStringLiteral("^[-+]?[0-9][0-9\\x{00A0}\\x{202F} ]*(,[0-9]+)?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// Why a figure of a grid of the window shows elided, one line each.
QStringList elidedFigures(const QWidget& window) {
    QStringList elided;
    for (QTableView* view : window.findChildren<QTableView*>()) {
        if (!shown(view) || !view->model())
            continue;
        const QAbstractItemModel& model = *view->model();
        // A cell's text has a margin on each side, and the grid line takes the cell's last pixel.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int gridLine = view->showGrid() ? 1 : 0;
        for (int column = 0; column < model.columnCount(); ++column) {
            if (view->isColumnHidden(column))
                continue;
            // At most 300 rows of each column are measured, whatever the model holds.
            for (int row = 0; row < std::min(model.rowCount(), 300); ++row) {
                const QModelIndex index = model.index(row, column);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (!isFigure(text))
                    continue;
                const QVariant fontData = index.data(Qt::FontRole);
                // The cell's own font from FontRole is used when the model gives one, otherwise
                // the view's font.
                const QFontMetrics metrics(fontData.isValid() ? fontData.value<QFont>() : view->font());
                // For example, a 60 px figure with a 3 px margin on a grid with lines needs 60 + 6
                // + 1 = 67 pixels of column width.
                const int needed = metrics.horizontalAdvance(text) + 2 * margin + gridLine;
                if (needed > view->columnWidth(column)) {
                    elided << QStringLiteral("%1, colonne « %2 » : « %3 » %4 px pour %5")
                                  .arg(describe(view), model.headerData(column, Qt::Horizontal).toString(),
                                       text)
                                  .arg(needed)
                                  .arg(view->columnWidth(column));
                    // Only the first elided figure of each column is reported, so one narrow
                    // column gives one line.
                    break;
                }
            }
        }
    }
    for (kit::Grid* grid : window.findChildren<kit::Grid*>()) {
        // Only kit::Grid widgets with a footer are checked, and only their totals.
        if (!shown(grid) || !grid->hasFooter())
            continue;
        // Totals are measured in a bold copy of the grid's font, plus 8 pixels.
        QFont bold = grid->font();
        bold.setBold(true);
        for (const kit::GridColumn& column : grid->columns()) {
            const QString text = grid->summaryText(column.field);
            if (text.isEmpty() || !grid->isColumnVisible(column.field))
                continue;
            const int needed = QFontMetrics(bold).horizontalAdvance(text) + 8;
            if (needed > grid->columnWidth(column.field))
                elided << QStringLiteral("%1, total « %2 » : « %3 » %4 px pour %5")
                              .arg(describe(grid), column.caption, text)
                              .arg(needed)
                              .arg(grid->columnWidth(column.field));
        }
    }
    return elided;
}

// What a widget's text is drawn on: the first of it and its parents that paints its background.
QColor backgroundOf(const QWidget* widget, QPalette::ColorGroup group) {
    // Walks from the widget up through its parents and keeps the first that fills its background,
    // has a styled background or is a window, and whose colour there is not fully transparent. If
    // none qualifies, the widget's own Window colour in that group is used.
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at->autoFillBackground() || at->testAttribute(Qt::WA_StyledBackground) || at->isWindow())
            if (const QColor colour = at->palette().color(group, at->backgroundRole()); colour.alpha() > 0)
                return colour;
    return widget->palette().color(group, QPalette::Window);
}

// One text colour against the colour it is drawn on; "what" names the widget and state in the
// failure line.
struct TextPair {
    QString what;
    QColor text;
    QColor background;
};

// The text and background colours a widget paints with, in each state it may take.
QList<TextPair> textPairs(const QWidget* widget) {
    QList<TextPair> pairs;
    const QPalette& palette = widget->palette();
    const auto add = [&](const QString& state, QPalette::ColorGroup group, QPalette::ColorRole text,
                         const QColor& background) {
        pairs.append(
            {QStringLiteral("%1 (%2)").arg(describe(widget), state), palette.color(group, text), background});
    };
    // Adds an active and a disabled pair. With own set, the background comes from the widget's own
    // palette role; otherwise it comes from the first painting ancestor, which is how flat push
    // buttons and auto-raised tool buttons are judged.
    const auto both = [&](QPalette::ColorRole text, QPalette::ColorRole background, bool own) {
        for (const auto& [group, state] : {std::pair{QPalette::Active, QStringLiteral("actif")},
                                           std::pair{QPalette::Disabled, QStringLiteral("désactivé")}})
            add(state, group, text,
                own ? palette.color(group, background) : backgroundOf(widget->parentWidget(), group));
    };
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)) {
        both(QPalette::Text, QPalette::Base, true);
        // A line edit with a placeholder also adds the placeholder colour on its active base.
        if (auto* edit = qobject_cast<const QLineEdit*>(widget); edit && !edit->placeholderText().isEmpty())
            add(QStringLiteral("indication"), QPalette::Active, QPalette::PlaceholderText,
                palette.color(QPalette::Active, QPalette::Base));
    } else if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // An editable combo box is judged like an editor, any other like a button.
        if (combo->isEditable())
            both(QPalette::Text, QPalette::Base, true);
        else
            both(QPalette::ButtonText, QPalette::Button, true);
    } else if (qobject_cast<const QAbstractItemView*>(widget)) {
        // Item views add selected rows in both the Active and the Inactive group, since a list
        // without focus draws its selection with the inactive highlight.
        both(QPalette::Text, QPalette::Base, true);
        add(QStringLiteral("ligne choisie"), QPalette::Active, QPalette::HighlightedText,
            palette.color(QPalette::Active, QPalette::Highlight));
        add(QStringLiteral("ligne choisie, liste inactive"), QPalette::Inactive, QPalette::HighlightedText,
            palette.color(QPalette::Inactive, QPalette::Highlight));
    } else if (auto* tool = qobject_cast<const QToolButton*>(widget)) {
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && !tool->text().isEmpty())
            both(QPalette::ButtonText, QPalette::Button, !tool->autoRaise());
    } else if (auto* push = qobject_cast<const QPushButton*>(widget)) {
        if (!push->text().isEmpty())
            both(QPalette::ButtonText, QPalette::Button, !push->isFlat());
    } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
        // A label's text uses its foreground role, on the background found from the label itself
        // upward.
        if (!label->text().isEmpty() && label->pixmap().isNull())
            for (const auto& [group, state] : {std::pair{QPalette::Active, QStringLiteral("actif")},
                                               std::pair{QPalette::Disabled, QStringLiteral("désactivé")}})
                add(state, group, widget->foregroundRole(), backgroundOf(widget, group));
    } else if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget) ||
               qobject_cast<const QGroupBox*>(widget)) {
        // Check boxes, radio buttons and group boxes draw their caption in WindowText on what lies
        // behind them.
        for (const auto& [group, state] : {std::pair{QPalette::Active, QStringLiteral("actif")},
                                           std::pair{QPalette::Disabled, QStringLiteral("désactivé")}})
            add(state, group, QPalette::WindowText, backgroundOf(widget, group));
    } else if (auto* tile = qobject_cast<const kit::Tile*>(widget)) {
        // Each painted text of a tile is checked twice, once against faceFrom and once against
        // faceTo, each as its own pair.
        for (const kit::Tile::PaintedText& text : tile->paintedTexts()) {
            if (text.text.isEmpty())
                continue;
            pairs.append(
                {describe(widget) + QStringLiteral(" « %1 »").arg(text.text), text.pen, text.faceFrom});
            pairs.append(
                {describe(widget) + QStringLiteral(" « %1 »").arg(text.text), text.pen, text.faceTo});
        }
    }
    return pairs;
}

} // namespace

class TestWindowLook : public QObject {
    Q_OBJECT

    std::unique_ptr<SnapshotSession> session;

    // One data row per registry entry, named after its class and carrying only the entry's index.
    void addWindowRows() {
        QTest::addColumn<int>("entry");
        const auto& entries = session->registry().entries();
        for (int i = 0; i < entries.size(); ++i)
            QTest::newRow(qPrintable(entries[i].className)) << i;
    }

    // Shows the entry's window at the small screen size; on failure it warns with the session's
    // problem and returns null, which the QVERIFY in each test then fails on.
    std::unique_ptr<QWidget> showSmall(int entry) {
        QString problem;
        std::unique_ptr<QWidget> window =
            session->show(session->registry().entries()[entry], smallScreen, &problem);
        if (!window)
            qWarning("%s", qPrintable(problem));
        return window;
    }

private slots:
    void initTestCase() {
        // Dialogs are scripted and the locale and palette applied before the session is made, so
        // every window is shown under them.
        ScriptedDialogs::install();
        kit::applyProgramLocale();
        kit::applyProgramPalette();
        session = std::make_unique<SnapshotSession>(QStringLiteral("Direction des Travaux Publics"));
        QVERIFY2(session->problem().isEmpty(), qPrintable(session->problem()));
    }
    void cleanupTestCase() { session.reset(); }

    // The window fits the screen, and none of its captions is cut.
    void captionsWholeOnSmallScreen_data() { addWindowRows(); }
    void captionsWholeOnSmallScreen() {
        QFETCH(int, entry);
        const std::unique_ptr<QWidget> window = showSmall(entry);
        QVERIFY(window);
        const QStringList cut = cutCaptions(*window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QVERIFY2(window->width() <= smallScreen.width() && window->height() <= smallScreen.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(window->width()).arg(window->height())));
    }

    // The figures of its grids and their footers show every digit.
    void figuresWholeOnSmallScreen_data() { addWindowRows(); }
    void figuresWholeOnSmallScreen() {
        QFETCH(int, entry);
        const std::unique_ptr<QWidget> window = showSmall(entry);
        QVERIFY(window);
        const QStringList elided = elidedFigures(*window);
        QVERIFY2(elided.isEmpty(), qPrintable(elided.join(QLatin1Char('\n'))));
    }

    // Every text of the window, as it is now and disabled, selected rows and hints included.
    void textsReadable_data() { addWindowRows(); }
    void textsReadable() {
        QFETCH(int, entry);
        const std::unique_ptr<QWidget> window = showSmall(entry);
        QVERIFY(window);
        QStringList faint;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        // findChildren does not return the window itself, so it is put first in the list.
        widgets.prepend(window.get());
        for (const QWidget* widget : std::as_const(widgets)) {
            if (!shown(widget))
                continue;
            for (const TextPair& pair : textPairs(widget))
                if (const double ratio = kit::contrastRatio(pair.text, pair.background); ratio < 4.5)
                    faint << QStringLiteral("%1 : %2 sur %3, %4:1")
                                 .arg(pair.what, pair.text.name(QColor::HexArgb), pair.background.name())
                                 .arg(ratio, 0, 'f', 2);
        }
        // The same text can give the same line twice, for example a tile text whose faceFrom and
        // faceTo are equal.
        faint.removeDuplicates();
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
    }

    // The measure itself, on pairs whose ratio is known.
    void contrastRatio_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same colour") << QColor(120, 30, 200) << QColor(120, 30, 200) << 1.0;
        // A pair just above the 4.5:1 threshold; the expected 4.54 allows the 0.02 tolerance of
        // the comparison.
        QTest::newRow("grey #767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        // The expected 4.0, not 21, shows that the text colour's alpha is taken into account
        // before the ratio is computed.
        QTest::newRow("half-transparent black on white") << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.0;
    }
    void contrastRatio() {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(kit::contrastRatio(text, background) - ratio) < 0.02,
                 qPrintable(QString::number(kit::contrastRatio(text, background))));
    }
};

QTEST_MAIN(TestWindowLook)
#include "tst_window_look.moc"
