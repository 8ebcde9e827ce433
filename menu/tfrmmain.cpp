#include "tfrmmain.h"

TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Demostración y curso en videos"));
    setFixedSize(622, 572);
}
