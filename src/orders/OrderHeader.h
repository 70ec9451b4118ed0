#pragma once

#include "kit/FieldBinder.h"
#include "orders/ReferenceDialogs.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QStringList>
#include <QVariantHash>

class QPushButton;
class QWidget;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace kit {
class ChoiceBox;
class DateBox;
class EnterChain;
class LookupCombo;
class TextBox;
} // namespace kit

namespace orders {

// Where the boxes of an order's header stand on a screen, and under which captions. The entry
// screen and the modification dialog show the same header, each in its own layout described
// here as data.
struct HeaderForm {
    // One box, under its caption when it has one (with the "+" of its list beside it). A name
    // is a header box (E1, E3, ...), a provider panel (P1, P2) or a box the screen hands in.
    struct Box {
        QString name;
        QString caption;
        int stretch = 0;
        Qt::Alignment alignment = {};
    };
    // A place of the header's grid: one box, or several side by side.
    struct Place {
        int row = 0;
        int column = 0;
        int columnSpan = 1;
        QList<Box> boxes;
        int spacing = -1; // between boxes side by side; -1 for the style's
    };

    // Vehicles and drivers of the chosen subdivision only (the entry screen), or all of them.
    bool bySubdivision = false;
    // The vehicle drop-down as a headed table (name, number, make) or the names only.
    bool vehicleTable = false;
    // Object name of the "+" beside "Réparé Externe".
    QString providerPlusName = QStringLiteral("cxButton5");
    QMargins margins;
    int horizontalSpacing = 14;
    int verticalSpacing = 6;
    QList<Place> places;
    // Enter moves along each chain, box by box.
    QList<QStringList> enterChains;

    // "BON DE REPARATION": the header entered before the lines.
    static HeaderForm entryScreen();
    // "MODIFIER LE BON DE REPARATION": with the order's amount and the amount in words.
    static HeaderForm modificationDialog();
};

// The header of a repair order as the entry screen and the modification dialog show it: its
// boxes, the five lists its drop-downs choose from, the "+" beside each list, the two provider
// panels that follow the maintenance type, and the parameters of REPARATION_INS and
// REPARATION_UPD that the boxes give. The screen's form says where each box stands.
class OrderHeader : public QObject {
    Q_OBJECT
public:
    static const QString interne;
    static const QString externe;
    static const QString both;

    // The boxes are made in `frame`, which layOut() fills.
    OrderHeader(da::Connection& connection, QWidget* frame, HeaderForm form);
    ~OrderHeader() override;

    // The boxes, named as the screens name them.
    kit::DateBox* const E10;     // completion date
    kit::TextBox* const E1;      // "N°"
    kit::ChoiceBox* const E20;   // maintenance type
    kit::LookupCombo* const E3;  // subdivision
    kit::LookupCombo* const E4;  // vehicle
    kit::LookupCombo* const E5;  // driver
    kit::LookupCombo* const E21; // internal workshop, in panel P1
    kit::LookupCombo* const E6;  // outside provider, in panel P2
    kit::TextBox* const E7;      // purchase order number
    kit::DateBox* const E8;      // purchase order date
    kit::TextBox* const E11;     // upper observation
    kit::TextBox* const E15;     // invoice number
    kit::DateBox* const E16;     // invoice date
    kit::ChoiceBox* const E12;   // payment mode
    kit::DateBox* const E13;     // payment deadline
    kit::TextBox* const E14;     // lower observation, stored as the cheque number

    // Lays the boxes out in the frame as the form says, with the screen's own boxes by name,
    // and chains them for Enter.
    void layOut(const QHash<QString, QWidget*>& screenBoxes = {});
    // The Enter chain that ends in that box, for the screen to say what Enter there does.
    kit::EnterChain* enterChain(const QString& lastBox) const;

    // "Réparé interne" and "Réparé Externe" under their captions with their "+"; hidden until
    // a type names them.
    QWidget* workshopPanel() const { return P1_; }
    QWidget* providerPanel() const { return P2_; }

    da::Dataset* subdivisions() const { return subdivisions_; }
    da::Dataset* vehicles() const { return vehicles_; }
    da::Dataset* drivers() const { return drivers_; }
    da::Dataset* providers() const { return providers_; }
    da::Dataset* workshops() const { return workshops_; }
    da::Dataset* list(const QString& name) const;

    // The header's boxes bound to their parameters; a screen adds the boxes of its own.
    kit::FieldBinder& fields() { return fields_; }
    const kit::FieldBinder& fields() const { return fields_; }

    // Opens the five lists with every box showing no choice.
    void openLists();
    // Empties the boxes for a new order (kept boxes keep their values) and forgets stored choices.
    void clearForNew();

    // Shows an order's stored choice in a lookup: the entry with the stored name, the order's
    // own among several of that name. When no entry bears the name any more, the box stays
    // empty and the stored values (key, name and, for the vehicle, its copied details) are
    // written again unless the user chooses an entry.
    void showStoredChoice(kit::LookupCombo* box, const QVariant& key, const QString& name,
                          const QVariantHash& storedDetails = {});
    // The stored values an unchosen lookup keeps (empty when it keeps none).
    QVariantHash keptChoice(kit::LookupCombo* box) const;

    // The provider checks of "Valider": focuses the box and says what is missing.
    bool check(QWidget* messageParent);
    // The parameters of the header: the boxes, the vehicle's copied details, and the provider
    // and workshop of the sides the type names (0 and an empty name for the others).
    QVariantHash parameters() const;

    // What a "+" does: shows the list's reference screen, then reads the list again.
    void addReference(ReferenceTable table, da::Dataset* list);

private:
    void followSubdivision();
    void followType(const QString& type);
    QWidget* panel(const QString& name, const QString& caption, kit::LookupCombo* box, QPushButton* plus);
    QWidget* named(const QString& name, const QHash<QString, QWidget*>& screenBoxes) const;
    QWidget* placed(const HeaderForm::Box& box, const QHash<QString, QWidget*>& screenBoxes) const;

    da::Connection& connection_;
    HeaderForm form_;
    QWidget* boxParent_;
    kit::FieldBinder fields_;
    QHash<kit::LookupCombo*, QVariantHash> kept_;

    da::Dataset* subdivisions_;
    da::Dataset* vehicles_;
    da::Dataset* drivers_;
    da::Dataset* providers_;
    da::Dataset* workshops_;

    QHash<QWidget*, QPushButton*> plus_; // the "+" beside a lookup
    QWidget* P1_ = nullptr;
    QWidget* P2_ = nullptr;
    QList<QWidget*> boxes_; // every box and panel, found by its name
    QHash<QString, kit::EnterChain*> chains_;
};

// A caption over its box (and the box's "+"), the caption being the box's buddy.
QWidget* captionedBox(const QString& caption, QWidget* box, QWidget* parent, QPushButton* plus = nullptr);

} // namespace orders
