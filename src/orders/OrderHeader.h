#pragma once

#include "kit/FieldBinder.h"
#include "orders/ReferenceDialogs.h"

#include <QHash>
#include <QObject>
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
class LookupCombo;
class TextBox;
} // namespace kit

namespace orders {

// The header of a repair order as the entry screen and the modification dialog show it: its
// boxes, the five lists its drop-downs choose from, the "+" beside each list, the two provider
// panels that follow the maintenance type, and the parameters of REPARATION_INS and
// REPARATION_UPD that the boxes give. Each screen lays the boxes out its own way.
class OrderHeader : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Vehicles and drivers of the chosen subdivision only (the entry screen), or all of them.
        bool bySubdivision = false;
        // The vehicle drop-down as a headed table (name, number, make) or the names only.
        bool vehicleTable = false;
        // Object name of the "+" beside "Réparé Externe".
        QString providerPlusName = QStringLiteral("cxButton5");
    };

    static const QString interne;
    static const QString externe;
    static const QString both;

    OrderHeader(da::Connection& connection, QWidget* boxParent, Options options);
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

    QPushButton* plusSubdivision() const { return plusSubdivision_; }
    QPushButton* plusVehicle() const { return plusVehicle_; }
    QPushButton* plusDriver() const { return plusDriver_; }
    QPushButton* plusWorkshop() const { return plusWorkshop_; }
    QPushButton* plusProvider() const { return plusProvider_; }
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

signals:
    void typeChanged(const QString& type);

private:
    void followSubdivision();
    void followType(const QString& type);
    QWidget* panel(const QString& name, const QString& caption, kit::LookupCombo* box, QPushButton* plus);

    da::Connection& connection_;
    Options options_;
    QWidget* boxParent_;
    kit::FieldBinder fields_;
    QHash<kit::LookupCombo*, QVariantHash> kept_;

    da::Dataset* subdivisions_;
    da::Dataset* vehicles_;
    da::Dataset* drivers_;
    da::Dataset* providers_;
    da::Dataset* workshops_;

    QPushButton* plusSubdivision_ = nullptr;
    QPushButton* plusVehicle_ = nullptr;
    QPushButton* plusDriver_ = nullptr;
    QPushButton* plusWorkshop_ = nullptr;
    QPushButton* plusProvider_ = nullptr;
    QWidget* P1_ = nullptr;
    QWidget* P2_ = nullptr;
};

// A caption over its box (and the box's "+"), the caption being the box's buddy.
QWidget* captionedBox(const QString& caption, QWidget* box, QWidget* parent, QPushButton* plus = nullptr);

} // namespace orders
