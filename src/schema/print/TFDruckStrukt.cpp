/*
 * Gives the hidden form its object name and a fixed caption.
 */
#include "schema/print/TFDruckStrukt.h"

TFDruckStrukt::TFDruckStrukt(AppContext &, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFDruckStrukt"));
    setWindowTitle(QStringLiteral("Tabellenstruktur drucken"));
}
