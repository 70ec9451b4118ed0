#include "orders/PartLineWindow.h"

#include "dataaccess/Dataset.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/EntryController.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/NumberBox.h"
#include "kit/TextBox.h"
#include "orders/OrderLine.h"
#include "orders/OrderStore.h"
#include "orders/OrderWrite.h"
#include "orders/PartSearch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orders {

namespace {

const QString linesTable = QStringLiteral("REPARATION_PIECES");

int columnLength(const da::Connection& connection, const QString& column, int fallback) {
    int length = 0;
    kit::ErrorDisplay::run([&] { length = connection.textColumnLength(linesTable, column); });
    return length > 0 ? length : fallback;
}

// A box under its caption; the caption is the box's buddy, so the box is found by it.
QWidget* captioned(const QString& caption, QWidget* box, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, cell);
    label->setBuddy(box);
    box->setParent(cell);
    layout->addWidget(label);
    layout->addWidget(box);
    return cell;
}

} // namespace

PartLineWindow::PartLineWindow(da::Connection& connection, const QString& className, PartLineTarget target,
                               NextLineReset reset, QWidget* parent)
    : PartPicker(connection, className, parent), target_(std::move(target)), reset_(reset) {
    setFixedSize(1000, 420);

    const CommandButtons commands = addCommandButtons();
    validate_ = commands.validate;
    connect(validate_, &QPushButton::clicked, this, &PartLineWindow::validateLine);

    partId_ = new QLineEdit;
    partId_->setObjectName(QStringLiteral("cxCurrencyEdit1"));
    partId_->setEnabled(false);
    partId_->setFixedWidth(70);
    partId_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Litres and kilograms come in fractions: a quantity takes decimals, never a sign.
    quantity_ = new kit::NumberBox;
    quantity_->setObjectName(QStringLiteral("E3"));
    quantity_->setNegativeAllowed(false);
    quantity_->setFixedWidth(80);
    quantity_->setNumber(1);

    unit_ = new kit::ChoiceBox({QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("L"),
                                QStringLiteral("KG"), QStringLiteral("M"), QStringLiteral("M2"),
                                QStringLiteral("M3")});
    unit_->setObjectName(QStringLiteral("E7"));
    unit_->setMaxLength(columnLength(connection, QStringLiteral("UNITE_PIECES"), 10));
    unit_->setText(QStringLiteral("P"));

    repairedBy_ = new kit::ChoiceBox({QStringLiteral("Interne"), QStringLiteral("Externe")});
    repairedBy_->setObjectName(QStringLiteral("E8"));
    repairedBy_->setMaxLength(columnLength(connection, QStringLiteral("TYPE_REP"), 10));
    repairedBy_->setText(QStringLiteral("Interne"));

    unitPrice_ = new kit::AmountBox;
    unitPrice_->setObjectName(QStringLiteral("E4"));
    unitPrice_->setFixedWidth(120);
    unitPrice_->setAmount(0);

    rate_ = new QComboBox;
    rate_->setObjectName(QStringLiteral("E5"));
    rate_->addItems({QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("19")});

    auto* remark = new kit::TextBox;
    remark->setCharacterLimit(columnLength(connection, QStringLiteral("OBSERVATION_PIECES"), 200));
    observation_ = remark;
    observation_->setObjectName(QStringLiteral("E11"));

    searchCell_ = buildSearchBox(tr("Opération"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(captioned(tr("N°"), partId_, this));
    boxes->addWidget(searchCell_, 3);
    boxes->addWidget(captioned(tr("Quantité"), quantity_, this));
    boxes->addWidget(captioned(tr("Unite"), unit_, this));
    boxes->addWidget(captioned(tr("Réparer"), repairedBy_, this));
    boxes->addWidget(captioned(tr("Prix Unitaire"), unitPrice_, this));
    QWidget* rateCell = captioned(tr("TVA"), rate_, this);
    rateCell->hide(); // lines are entered without tax
    boxes->addWidget(rateCell);
    boxes->addWidget(captioned(tr("Observation"), observation_, this), 2);

    layOutWindow(commands, boxes);

    buildResultList();

    // Tab follows the boxes as they stand, from the designation to "Valider".
    QWidget* previous = searchBox();
    for (QWidget* next : std::initializer_list<QWidget*>{quantity_, unit_, repairedBy_, unitPrice_,
                                                         observation_, validate_}) {
        setTabOrder(previous, next);
        previous = next;
    }
    enterChain_ = new kit::EnterChain({quantity_, unit_, repairedBy_, unitPrice_, observation_}, this);
    enterChain_->setFinalAction([this] { validateLine(); });

    // The window is always entering a line: each save leaves it ready for the next one.
    entry_ = new kit::EntryController(this, {.check = [this] { return check(); },
                                             .write = [this] { return writeLine(); },
                                             .afterSave =
                                                 [this] {
                                                     prepareNextLine();
                                                     entry_->modify();
                                                 }});
    entry_->modify();
}

void PartLineWindow::showEvent(QShowEvent* event) {
    PartPicker::showEvent(event);
    // A window opened on a part already picked goes on with its quantity.
    if (partId_->text().isEmpty())
        focusSearchBox();
    else
        quantity_->setFocus(Qt::OtherFocusReason);
}

QRect PartLineWindow::listGeometry() const {
    const QPoint below = searchCell_->mapTo(this, QPoint(0, searchCell_->height()));
    const int bottom = validate_->mapTo(this, QPoint(0, 0)).y() - 8;
    return QRect(below.x(), below.y() + 2, width() - below.x() - 12, qMax(80, bottom - below.y() - 2));
}

void PartLineWindow::pickCurrentRow() {
    da::Dataset* rows = results();
    if (rows->currentRow() < 0)
        return;
    pick(rows->field(QStringLiteral("ID_PIECES")), rows->text(QStringLiteral("LIBELLE_PIECES")),
         rows->text(QStringLiteral("UNITE_PIECES")));
}

void PartLineWindow::pick(const QVariant& part, const QString& label, const QString& unit) {
    unit_->setText(unit);
    partId_->setText(part.toString());
    setTextWithoutList(label);
    quantity_->setFocus(Qt::OtherFocusReason);
    quantity_->setNumber(1);
    hideList();
}

void PartLineWindow::pickPart(const QVariant& part) {
    QVariantHash row;
    kit::ErrorDisplay::run(
        [&] {
            row = connection().execute(
                QStringLiteral("select ID_PIECES, LIBELLE_PIECES, UNITE_PIECES from BIB_PIECES "
                               "where ID_PIECES = :ID_PIECES"),
                {{QStringLiteral("ID_PIECES"), part}});
        },
        this);
    if (!row.isEmpty())
        pick(row.value(QStringLiteral("ID_PIECES")), row.value(QStringLiteral("LIBELLE_PIECES")).toString(),
             row.value(QStringLiteral("UNITE_PIECES")).toString());
}

bool PartLineWindow::refuse(QWidget* box, const QString& message) {
    box->setFocus(Qt::OtherFocusReason);
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), message);
    return false;
}

bool PartLineWindow::validateLine() {
    return entry_->save();
}

bool PartLineWindow::check() {
    if (quantity_->isBlank())
        return refuse(quantity_, tr("Entrer la Quantité"));
    if (unitPrice_->text().trimmed().isEmpty())
        return refuse(unitPrice_, tr("Entrer le Prix"));
    if (searchBox()->text().isEmpty())
        return refuse(searchBox(), tr("Sélectionnez l'Operation"));
    if (line().order.isNull())
        return refuse(searchBox(), tr("Aucun bon de réparation n'est choisi."));
    return true;
}

OrderLine PartLineWindow::line() const {
    OrderLine line;
    line.order = target_.orderId ? target_.orderId() : QVariant();
    const QString part = partId_->text();
    line.part = part.isEmpty() ? 0 : part.toInt();
    line.label = searchBox()->text();
    line.unitPrice = unitPrice_->amount();
    line.quantity = quantity_->number();
    line.rate = rate_->currentText().toInt();
    line.unit = unit_->text();
    line.observation = observation_->text();
    line.repairedBy = repairedBy_->text();
    return line;
}

bool PartLineWindow::writeLine() {
    return runOrderWrite(this, [this] { OrderStore::of(connection()).addLine(line()); });
}

void PartLineWindow::prepareNextLine() {
    focusSearchBox();
    quantity_->setNumber(1);
    unitPrice_->setAmount(1);
    if (!reset_.keepObservation)
        observation_->clear();
    if (reset_.searchAgain)
        search()->rerun();
}

} // namespace orders
