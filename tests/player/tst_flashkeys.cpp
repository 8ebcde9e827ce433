/*
 * Checks how a Qt key and the text it typed become Flash's key code and ASCII value: each row is
 * one key press passed to flashKey, with no application object needed.
 */
#include "player/native/flashkeys.h"

#include <QTest>

using player::flashKey;

class tst_FlashKeys : public QObject
{
    Q_OBJECT

private slots:
    void qtKeysBecomeFlashs_data();
    void qtKeysBecomeFlashs();
};

void tst_FlashKeys::qtKeysBecomeFlashs_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("ascii");

    QTest::newRow("a letter") << int(Qt::Key_A) << "a" << 65 << 97;
    // Tab and Enter bring a control character as their text, yet expect an ASCII value of 0; Space
    // brings a real character and expects 32.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << 9 << 0;
    QTest::newRow("Shift+Tab is Tab") << int(Qt::Key_Backtab) << "" << 9 << 0;
    QTest::newRow("keypad Enter is Enter") << int(Qt::Key_Enter) << "\r" << 13 << 0;
    QTest::newRow("Space types a space") << int(Qt::Key_Space) << " " << 32 << 32;
    QTest::newRow("F1") << int(Qt::Key_F1) << "" << 112 << 0;
}

void tst_FlashKeys::qtKeysBecomeFlashs()
{
    QFETCH(int, qtKey);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(int, ascii);
    const player::FlashKey key = flashKey(qtKey, text);
    QCOMPARE(key.code, code);
    QCOMPARE(key.ascii, ascii);
    // Either number is enough: F1 has code 112 and no character, and still reaches the movie.
    QCOMPARE(key.reachesMovie(), code != 0 || ascii != 0);
}

QTEST_APPLESS_MAIN(tst_FlashKeys)
#include "tst_flashkeys.moc"
