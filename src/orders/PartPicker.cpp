#include "orders/PartPicker.h"

#include "dataaccess/Connection.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/TextBox.h"
#include "orders/PartSearch.h"
#include "orders/ReferenceDialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace orders {

PartPicker::PartPicker(da::Connection& connection, const QString& className, QWidget* parent)
    : QDialog(parent), connection_(connection), search_(new PartSearch(connection, this)) {
    setObjectName(className);
    setWindowTitle(tr("Liste des Opérations"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Carlito"), 11));
    connect(search_, &PartSearch::resultsShown, this, &PartPicker::onResults);
    connect(search_, &PartSearch::failed, this, [this](const QString& message) {
        intoListWhenShown_ = false;
        kit::ErrorDisplay::show(message, this);
    });
}

PartPicker::~PartPicker() = default;

da::Dataset* PartPicker::results() const {
    return search_->results();
}

bool PartPicker::isListShown() const {
    return list_ && !list_->isHidden();
}

QPushButton* PartPicker::button(const QString& objectName, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // Enter belongs to the boxes: no button of the window is a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

PartPicker::CommandButtons PartPicker::addCommandButtons() {
    CommandButtons buttons{button(QStringLiteral("SpeedButton3"), tr("Annuler")),
                           button(QStringLiteral("cxButton1"), tr("Bibliotheque")),
                           button(QStringLiteral("cxButton2"), tr("Valider"))};
    buttons.library->setToolTip(tr("Bibliothèque"));
    buttons.validate->setMinimumWidth(160);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buttons.library, &QPushButton::clicked, this, &PartPicker::openLibrary);
    return buttons;
}

void PartPicker::layOutWindow(const CommandButtons& buttons, QLayout* boxes) {
    auto* top = new QHBoxLayout;
    top->addWidget(buttons.cancel);
    top->addStretch();
    top->addWidget(buttons.library);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(buttons.validate);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(boxes);
    layout->addStretch();
    layout->addLayout(bottom);
}

QWidget* PartPicker::buildSearchBox(const QString& caption) {
    auto* cell = new QWidget(this);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, cell);
    searchBox_ = new kit::TextBox(cell);
    searchBox_->setObjectName(QStringLiteral("cxTextEdit2"));
    label->setBuddy(searchBox_);
    // The designation is stored as the line's label: never longer than that column.
    int length = 0;
    kit::ErrorDisplay::run(
        [&] {
            length = connection_.textColumnLength(QStringLiteral("REPARATION_PIECES"),
                                                  QStringLiteral("LIB_PIECES"));
        },
        this);
    searchBox_->setCharacterLimit(length > 0 ? length : 200);
    // Designations are French whatever the keyboard was set to before.
    searchBox_->setLocale(QLocale(QLocale::French, QLocale::France));
    searchBox_->setLayoutDirection(Qt::LeftToRight);
    searchBox_->installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(searchBox_);
    connect(searchBox_, &QLineEdit::textChanged, this,
            [this](const QString& text) { search_->search(text); });
    return cell;
}

void PartPicker::buildResultList() {
    list_ = new kit::Grid(this);
    list_->setObjectName(QStringLiteral("cxGrid1"));
    list_->setDataset(search_->results());
    list_->setColumns({
        {.field = QStringLiteral("ID_PIECES"), .caption = tr("N°"), .width = 70},
        {.field = QStringLiteral("REF_PIECES"), .caption = tr("Rérérence"), .width = 120, .visible = false},
        {.field = QStringLiteral("LIBELLE_PIECES"), .caption = tr("Désignation Pieces"), .width = 420},
        {.field = QStringLiteral("UNITE_PIECES"), .caption = tr("Unité"), .width = 70},
    });
    list_->setAutoWidth(true);
    list_->view()->installEventFilter(this);
    connect(list_->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (results()->count() > 0)
            doubleClickInList();
    });
    list_->hide();
}

void PartPicker::onResults(quint64 request, int rows) {
    const bool show = rows > 0 && request != quietRequest_;
    if (show) {
        list_->setGeometry(listGeometry());
        list_->raise();
        list_->show();
    } else {
        list_->hide();
    }
    if (intoListWhenShown_) {
        intoListWhenShown_ = false;
        if (show)
            list_->view()->setFocus(Qt::OtherFocusReason);
    }
}

void PartPicker::setTextWithoutList(const QString& text) {
    list_->hide();
    const QSignalBlocker quiet(searchBox_);
    searchBox_->setText(text);
    quietRequest_ = search_->search(text);
}

void PartPicker::hideList() {
    list_->hide();
}

void PartPicker::focusSearchBox() {
    searchBox_->setFocus(Qt::OtherFocusReason);
}

void PartPicker::moveIntoList() {
    if (search_->isPending()) {
        // The rows of the latest text are on their way: go into the list when they are shown.
        intoListWhenShown_ = true;
        return;
    }
    if (isListShown())
        list_->view()->setFocus(Qt::OtherFocusReason);
}

void PartPicker::openLibrary() {
    openReferenceDialog(ReferenceTable::Parts, connection_, this);
    search_->rerun();
}

bool PartPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchBox_) {
        if (event->type() == QEvent::FocusIn) {
            searchBox_->setLocale(QLocale(QLocale::French, QLocale::France));
            searchBox_->setLayoutDirection(Qt::LeftToRight);
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter)
                moveIntoList();
        }
    } else if (list_ && watched == list_->view() && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if ((keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) &&
            !(keyEvent->modifiers() & ~Qt::KeypadModifier)) {
            if (results()->count() > 0)
                enterInList();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PartPicker::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (list_)
        list_->setGeometry(listGeometry());
}

} // namespace orders
