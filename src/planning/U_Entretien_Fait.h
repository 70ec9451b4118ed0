#pragma once

#include "planning/Meter.h"

#include <QDialog>
#include <QVariant>

class QLabel;
class QPushButton;

namespace da {
class Connection;
}
namespace kit {
class DateBox;
class EntryController;
class TextBox;
} // namespace kit
namespace planning {
class MeterBox;
}

// "Marquer fait": a maintenance done without an order of this folder (by a dealer under
// warranty, before the program was used), with its date and, when known, the meter of that
// day, which is also recorded as a reading of the vehicle. The plan then counts from there.
class TF_Entretien_Fait : public QDialog {
    Q_OBJECT
public:
    TF_Entretien_Fait(da::Connection& connection, const QVariant& vehicle, const QVariant& plan,
                      QWidget* parent = nullptr);

    kit::DateBox* dateBox() const { return dateBox_; }
    planning::MeterBox* meterBox() const { return meterBox_; }
    kit::TextBox* noteBox() const { return noteBox_; }

public slots:
    // "Valider": false when nothing was written (the user has been told why).
    bool save();

private:
    bool check();
    bool write();

    da::Connection& connection_;
    QVariant vehicle_;
    QVariant plan_;
    QString planLabel_;
    planning::MeterUnit unit_ = planning::MeterUnit::Kilometres;
    QString anomaly_;
    kit::EntryController* entry_ = nullptr;
    kit::DateBox* dateBox_ = nullptr;
    planning::MeterBox* meterBox_ = nullptr;
    kit::TextBox* noteBox_ = nullptr;
};
