// The text builder: bounded appends, all-or-nothing texts, numbers in the C notation.
#include "export/textbuilder.h"
#include "exporttestsupport.h"

#include <QtTest>

#include "core/catalogue.h"

#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// Filled over the whole buffer before building, so any byte from the capacity onward that still
// holds it shows the builder never wrote past its bound.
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
    void numbersAsPrintfWritesThem();
    void numberPiecesAreBounded();
};

void TestTextBuilder::appendsAtTheEnd()
{
    char buffer[64];
    TextBuilder text(buffer, sizeof buffer);
    QVERIFY(text.append("%s=%i", "a", 12));
    QVERIFY(text.appendText("\r\n"));
    // With no decimals, 99.5 becomes "100", as printf writes it.
    QVERIFY(text.append("%2.2f|%2.3f|%1.0f", 0.0, 0.163, 99.5));
    QVERIFY(text.fits());
    QCOMPARE(QByteArray(buffer), QByteArray("a=12\r\n0.00|0.163|100"));
    // The length counts the bytes before the NUL, so it equals strlen of the buffer.
    QCOMPARE(text.length(), std::strlen(buffer));
}

void TestTextBuilder::startsAtTheFirstByte()
{
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer); // no NUL anywhere
    // Construction writes a NUL at byte 0 at once, so a buffer with no NUL reads as an empty text
    // before any append.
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
        // The builder may use less than the array, so the guard bytes past the capacity can be
        // checked afterwards.
        TextBuilder text(buffer, static_cast<std::size_t>(capacity));
        text.appendText("abc");
        text.append("%s", "defg");
        QCOMPARE(text.fits(), fits);
        // A lost text reports length 0, not the length of the part that fitted.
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
    // Once a piece is lost the builder stays lost, and every later append fails.
    QVERIFY(!text.appendText("d")); // would fit, but the text is already lost
    QVERIFY(!text.fits());
    QCOMPARE(QByteArray(buffer), QByteArray());
}

void TestTextBuilder::decimalPointUnderDecimalCommaLocale()
{
    DecimalCommaLocale german;
    // Whatever locale is in force, the builder's numbers must keep '.' as the decimal point. The
    // check after the block shows that the C library's own printf writes a comma under it.
    VERIFY_DECIMAL_COMMA(german);

    char buffer[64];
    {
        TextBuilder text(buffer, sizeof buffer);
        // -0.0 keeps its sign, so one decimal gives "-0.0".
        QVERIFY(text.append("%2.2f %1.5f %1.1f %g %1.0f", -30.0063, 0.0573, -0.0, 1e-05, 1234.0));
        QCOMPARE(QByteArray(buffer), QByteArray("-30.01 0.05730 -0.0 1e-05 1234"));
    }
    // Only the builder's own pieces are affected: the process keeps the user's locale.
    char after[16];
    std::snprintf(after, sizeof after, "%1.2f", 0.5);
    QCOMPARE(QByteArray(after), QByteArray("0,50"));
}

QTEST_APPLESS_MAIN(TestTextBuilder)
// appendInteger and appendFixed must give printf's characters for every value: the catalogue's
// response values, every thousandth over a wide range, exact ties (0.125 rounds to even: 0.12),
// values just beside ties, negative values that round to zero (-0.00), huge and non-finite
// values, and random doubles of every magnitude.
void TestTextBuilder::numbersAsPrintfWritesThem()
{
    // 2.675 and 1.005 are stored slightly below their written values, so printf rounds them down
    // to 2.67 and 1.00. The builder must follow the stored double, not the decimal text.
    // 4503599627370495.5 is a half just below 2^52, where doubles can still hold one.
    std::vector<double> values{0.0,
                               -0.0,
                               0.125,
                               -0.125,
                               0.375,
                               0.005,
                               -0.005,
                               0.0049,
                               -0.001,
                               1e-300,
                               -1e-300,
                               2.675,
                               1.005,
                               1e15,
                               -1e15,
                               1e300,
                               -1e300,
                               4503599627370495.5,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    // Adds the magnitude and phase of every response sample of every driver of every catalogue
    // model.
    for (const ArrayModel &model : kArrayModels)
        for (int d = 0; d < model.driverCount; ++d)
            for (const ResponseSample &sample : *model.drivers[d].response) {
                values.push_back(sample.magnitude);
                values.push_back(sample.phase);
            }
    for (int k = -30000; k <= 30000; ++k)
        values.push_back(k / 1000.0);
    // Dividing by 100 gives halves such as 0.005, each with neighbours 1e-14 away. None of them is
    // exact in binary, so every one tests rounding on the stored value.
    for (double tie = 0.5; tie < 100; tie += 1)
        for (double offset : {0.0, 1e-12, -1e-12})
            values.push_back((tie + offset) / 100);
    // The seed is fixed, so a failing value comes back on every run.
    QRandomGenerator random(20261212);
    for (int i = 0; i < 40000; ++i) {
        // Random bit patterns read as doubles reach subnormals, huge exponents, NaNs and
        // infinities.
        quint64 bits = random.generate64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        // A fraction in [0, 1) times 10^-6 to 10^17, with a random sign, covers ordinary
        // magnitudes.
        values.push_back(random.generateDouble() * std::pow(10.0, random.bounded(-6, 18)) *
                         (random.bounded(2) ? 1 : -1));
    }

    // 400 bytes hold the widest case. The largest double has 309 integer digits, so with a sign, a
    // point and 5 decimals it needs 316 bytes and the NUL.
    char expected[400];
    char buffer[400];
    for (double value : values) {
        for (int decimals : {0, 1, 2, 3, 5}) {
            std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
            TextBuilder text(buffer, sizeof buffer);
            QVERIFY(text.appendFixed(value, decimals));
            // The message prints the value with 17 significant digits, so the exact failing double
            // can be rebuilt.
            if (std::strcmp(buffer, expected) != 0)
                QFAIL(qPrintable(QStringLiteral("%1 with %2 decimals: %3, printf %4")
                                     .arg(value, 0, 'g', 17)
                                     .arg(decimals)
                                     .arg(buffer, expected)));
            QCOMPARE(text.length(), std::strlen(expected));
        }
    }
    for (long long value : {0LL, 31LL, -7LL, 20000LL, std::numeric_limits<long long>::max(),
                            std::numeric_limits<long long>::min()}) {
        std::snprintf(expected, sizeof expected, "%lld", value);
        TextBuilder text(buffer, sizeof buffer);
        QVERIFY(text.appendInteger(value));
        QCOMPARE(QByteArray(buffer), QByteArray(expected));
    }
}

// The number pieces keep the builder's rule: whole or nothing, never past the capacity.
void TestTextBuilder::numberPiecesAreBounded()
{
    // "ab" (2), "-1234" (5) and "3.14" (4) make 11 bytes, so the text needs a capacity of 12 with
    // its NUL.
    const QByteArray whole = "ab-12343.14"; // "ab", -1234, 3.14159 with two decimals
    for (int capacity = 0; capacity <= whole.size() + 2; ++capacity) {
        char buffer[32];
        std::memset(buffer, kGuard, sizeof buffer);
        TextBuilder text(buffer, static_cast<std::size_t>(capacity));
        text.appendText("ab");
        text.appendInteger(-1234);
        text.appendFixed(3.14159, 2);
        // Of the capacities 0 to 13 tried, only 12 and 13 keep the whole text. Every smaller one
        // must leave an empty text and the guard bytes untouched.
        const bool fits = capacity > whole.size();
        QCOMPARE(text.fits(), fits);
        for (std::size_t i = static_cast<std::size_t>(capacity); i < sizeof buffer; ++i)
            QCOMPARE(buffer[i], kGuard);
        if (fits)
            QCOMPARE(QByteArray(buffer), whole);
        else if (capacity > 0)
            QCOMPARE(buffer[0], '\0');
    }
}

#include "test_textbuilder.moc"
