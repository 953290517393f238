// The text builder: bounded appends, all-or-nothing texts, numbers in the C notation.
#include "export/textbuilder.h"
#include "exporttestsupport.h"

#include <QtTest>

#include <cstring>

namespace {
constexpr char kGuard = 'Z';
}

class TestTextBuilder : public QObject
{
    Q_OBJECT

private slots:
    void appendsAtTheEnd();
    void startsAtTheFirstByte();
    void capacity_data();
    void capacity();
    void laterPiecesIgnoredOnceLost();
    void decimalPointUnderDecimalCommaLocale();
};

void TestTextBuilder::appendsAtTheEnd()
{
    char buffer[64];
    TextBuilder text(buffer, sizeof buffer);
    QVERIFY(text.append("%s=%i", "a", 12));
    QVERIFY(text.appendText("\r\n"));
    QVERIFY(text.append("%2.2f|%2.3f|%1.0f", 0.0, 0.163, 99.5));
    QVERIFY(text.fits());
    QCOMPARE(QByteArray(buffer), QByteArray("a=12\r\n0.00|0.163|100"));
    QCOMPARE(text.length(), std::strlen(buffer));
}

void TestTextBuilder::startsAtTheFirstByte()
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer); // no NUL anywhere
    TextBuilder text(buffer, sizeof buffer);
    QCOMPARE(buffer[0], '\0');
    QVERIFY(text.appendText("ok"));
    QCOMPARE(QByteArray(buffer), QByteArray("ok"));
}

void TestTextBuilder::capacity_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<bool>("fits");
    // "abc" then "defg": 7 bytes of text and the NUL.
    QTest::newRow("no room at all") << 0 << false;
    QTest::newRow("room for the NUL only") << 1 << false;
    QTest::newRow("first piece only") << 4 << false;
    QTest::newRow("one byte short") << 7 << false;
    QTest::newRow("exactly enough") << 8 << true;
    QTest::newRow("more than enough") << 9 << true;
}

void TestTextBuilder::capacity()
{
    QFETCH(int, capacity);
    QFETCH(bool, fits);
    char buffer[32];
    std::memset(buffer, kGuard, sizeof buffer);
    {
        TextBuilder text(buffer, static_cast<std::size_t>(capacity));
        text.appendText("abc");
        text.append("%s", "defg");
        QCOMPARE(text.fits(), fits);
        QCOMPARE(text.length(), fits ? std::size_t(7) : std::size_t(0));
    }
    for (std::size_t i = static_cast<std::size_t>(capacity); i < sizeof buffer; ++i)
        QCOMPARE(buffer[i], kGuard);
    if (fits)
        QCOMPARE(QByteArray(buffer), QByteArray("abcdefg"));
    else if (capacity > 0)
        QCOMPARE(buffer[0], '\0'); // an empty text, never a cut-off one
}

void TestTextBuilder::laterPiecesIgnoredOnceLost()
{
    char buffer[6];
    TextBuilder text(buffer, sizeof buffer);
    QVERIFY(text.appendText("abc"));
    QVERIFY(!text.appendText("defghij"));
    QVERIFY(!text.appendText("d")); // would fit, but the text is already lost
    QVERIFY(!text.fits());
    QCOMPARE(QByteArray(buffer), QByteArray());
}

void TestTextBuilder::decimalPointUnderDecimalCommaLocale()
{
    DecimalCommaLocale german;
    VERIFY_DECIMAL_COMMA(german);

    char buffer[64];
    {
        TextBuilder text(buffer, sizeof buffer);
        QVERIFY(text.append("%2.2f %1.5f %1.1f %g %1.0f", -30.0063, 0.0573, -0.0, 1e-05, 1234.0));
        QCOMPARE(QByteArray(buffer), QByteArray("-30.01 0.05730 -0.0 1e-05 1234"));
    }
    // Only the builder's own pieces are affected: the process keeps the user's locale.
    char after[16];
    std::snprintf(after, sizeof after, "%1.2f", 0.5);
    QCOMPARE(QByteArray(after), QByteArray("0,50"));
}

QTEST_APPLESS_MAIN(TestTextBuilder)
#include "test_textbuilder.moc"
