/*
 * Opens the shared part-line window under this window's name, for the order given in target, with
 * observation keeping and repeat search turned off.
 */
#include "orders/U_Choix_Operation_entretion.h"

TF_Choix_Operation_entretion::TF_Choix_Operation_entretion(da::Connection& connection,
                                                           orders::PartLineTarget target, QWidget* parent)
    : PartLineWindow(connection, QStringLiteral("TF_Choix_Operation_entretion"), std::move(target),
                     {.keepObservation = false, .searchAgain = false}, parent) {}
