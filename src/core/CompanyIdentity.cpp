/*
 * Builds the company dataset and, each time it opens, picks its current row: the first whose
 * UTILISE_PAR_DEFOUT reads "True" after trimming, else the first row.
 */
#include "core/CompanyIdentity.h"

#include "dataaccess/Dataset.h"

da::Dataset* companyIdentity(da::Connection& connection, const QString& name, QObject* parent) {
    auto* company = new da::Dataset(&connection, name, QStringLiteral("select * from ENTREPRISE"), parent);
    QObject::connect(company, &da::Dataset::opened, company, [company] { chooseDefaultCompany(*company); });
    return company;
}

void chooseDefaultCompany(da::Dataset& company) {
    const QString flag = QStringLiteral("UTILISE_PAR_DEFOUT");
    // An empty result keeps whatever row the dataset had; a missing flag column selects row 0.
    if (company.isEmpty())
        return;
    int chosen = 0;
    if (company.hasField(flag))
        for (int row = 0; row < company.count(); ++row)
            if (company.value(row, flag).toString().trimmed() == QLatin1String("True")) {
                chosen = row;
                break;
            }
    company.setCurrentRow(chosen);
}
