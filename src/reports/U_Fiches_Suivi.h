#pragma once

#include "report/Report.h"

#include <QDate>
#include <QWidget>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class DateBox;
class Grid;
class LookupCombo;
class TextBox;
} // namespace kit

// "LISTE DES ETATS": the part lines of the repair orders completed today, in a month, a year,
// a period or of all time, for the whole fleet, one subdivision or one vehicle, printed as
// statistics sheets (all lines, by subdivision, by vehicle).
class TF_Fiches_Suivi : public QWidget {
    Q_OBJECT
public:
    enum class Scope { All, Subdivision, Vehicle };
    // Which print menu runs the sheet: it decides the sheet's title and the one-row set filled.
    enum class PrintMenu { Period, Month, Year };
    enum class Sheet { All, BySubdivision, ByVehicle };

    explicit TF_Fiches_Suivi(da::Connection& connection, QWidget* parent = nullptr);

    // The first and last day of a month named in French ("janvier" ... "décembre"), in `year`;
    // nothing for any other text.
    static std::optional<std::pair<QDate, QDate>> monthRange(const QString& month, int year);
    // The script that sets the title objects of a sheet for a print menu. `periodTitle`: the
    // template has the period title object, shown by the period print.
    static QString titleScript(PrintMenu menu, bool periodTitle);
    static QString templateFile(Sheet sheet);

    Scope scope() const;
    void setScope(Scope scope);

    // The listing commands.
    void listToday();
    void listAllTime();
    void chooseMonth(const QString& month);
    void searchMonth();
    void searchYear();
    void searchPeriod();

    // Loads the sheet's template, fills the one-row sets of the menu and sets the titles;
    // false when the report found problems (kept in report().errors()).
    bool prepareSheet(PrintMenu menu, Sheet sheet);
    // prepareSheet() and the preview.
    void print(PrintMenu menu, Sheet sheet);

    report::Report& report() { return report_; }
    da::Dataset* listeOperation() const { return listeOperation_; }
    da::Dataset* dataBon() const { return dataBon_; }
    da::Dataset* anneeBon() const { return anneeBon_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildCommandBar();
    void buildGrid();
    QToolButton* printButton(const QString& name, PrintMenu menu);
    void showScopeControls();
    void chooseFirstWhenEmpty(kit::LookupCombo* chooser);
    void listRange(bool wholeFleet);
    void run(const QString& sql, const QVariantHash& params);
    void fillPeriodSets(PrintMenu menu);
    void loadSheet(PrintMenu menu, Sheet sheet);

    da::Connection& connection_;
    da::Dataset* listeOperation_;
    da::Dataset* listeVehicule_;
    da::Dataset* listeSubdivision_;
    da::Dataset* dataBon_;
    da::Dataset* anneeBon_;
    da::Dataset* periodeBon_;
    da::Dataset* entete_;
    report::Report report_;
    // The completion dates the rows now listed were asked for; null for all time.
    std::pair<QVariant, QVariant> listedRange_;
    bool started_ = false;

    QRadioButton* scopeAll_ = nullptr;
    QRadioButton* scopeSubdivision_ = nullptr;
    QRadioButton* scopeVehicle_ = nullptr;
    kit::LookupCombo* E3 = nullptr;
    kit::LookupCombo* E4 = nullptr;
    QPushButton* cxButton13 = nullptr;
    QComboBox* cxComboBox1 = nullptr;
    kit::TextBox* cxTextEdit1 = nullptr;
    kit::DateBox* cxDateEdit2 = nullptr;
    kit::DateBox* cxDateEdit3 = nullptr;
    kit::Grid* cxGrid2 = nullptr;
};
