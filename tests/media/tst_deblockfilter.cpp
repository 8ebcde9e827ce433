#include "media/deblockfilter.h"

#include <QTest>

class TestDeblockFilter final : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestDeblockFilter)
#include "tst_deblockfilter.moc"
