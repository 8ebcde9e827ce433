#include "media/videodecoder.h"

#include <QTest>

class TestVideoDecoder final : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestVideoDecoder)
#include "tst_videodecoder.moc"
