// The biquad designs: the levels each kind promises, the match between every digital section and
// its analogue prototype, the pass-through and zero-sampling-rate cases, and the dB evaluation.
#include "biquad/biquad.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <vector>

#ifdef _WIN32
#include <io.h>
// On Windows the POSIX descriptor calls map to the C runtime's underscored names, so StderrCapture
// builds on both platforms.
#define dup _dup
#define dup2 _dup2
#define close _close
#else
#include <unistd.h>
#endif

namespace {

using Complex = std::complex<double>;

// Used to prefill coefficients, so any field biquad_init leaves unwritten stays NaN and shows up
// in the finiteness checks.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = 3.14159265358979323846;

// One call of biquad_init.
struct Design
{
    TYPE type;
    // Meanings vary by kind, as analogueResponse reads them: for PEAK, f1 is a bandwidth in
    // octaves; for LOWPASS2 and HIGHPASS2, g0 is Q in dB; for ALLPASS2, g0 is Q itself.
    double fs, f0, g0, f1, g1;
};

biquad_t designed(const Design &d)
{
    // Every field starts as NaN, so a coefficient that biquad_init does not write is detectable
    // afterwards.
    biquad_t bq = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    biquad_init(bq, d.type, d.fs, d.f0, d.g0, d.f1, d.g1);
    return bq;
}

bool isFirstOrder(TYPE type)
{
    // These kinds must leave b2 and a2 at zero.
    return type == HIGHSHELF1 || type == LOWSHELF1 || type == ALLPASS1;
}

// The analogue frequency whose response the bilinear transform places at f.
double warped(double fs, double f)
{
    // Example: fs 48000 and f 12000 give 2·48000·tan(pi/4) = 96000. Near fs/2 the tangent grows
    // without bound, which is why every sweep stays below half of each rate.
    return 2 * fs * std::tan(kPi * f / fs);
}

double dB(Complex h)
{
    // A zero magnitude gives minus infinity.
    return 20 * std::log10(std::abs(h));
}

// The analogue prototype of each kind, written from its poles, zeros and levels, at s = jW(f).
Complex analogueResponse(const Design &d, double f)
{
    const Complex s(0, warped(d.fs, f));
    const double W0 = warped(d.fs, d.f0);
    switch (d.type) {
    case PEAK: {
        // Resonance at W0 between band edges at WL and WU = W0^2 / WL (geometric around W0).
        const double A = std::pow(10.0, d.g0 / 40);
        // The lower edge sits f1/2 octaves below the centre: f0 1000 with f1 1 gives 1000/√2 ≈
        // 707.1 Hz.
        const double WL = warped(d.fs, d.f0 / std::pow(2.0, d.f1 / 2));
        const double bandwidth = W0 * W0 / WL - WL;
        // At s = jW0 the terms s² and W0² cancel, leaving A/(1/A) = A², which is g0 dB. At s = jWL
        // both sides reduce to WL·bandwidth·(1 + jA) and WL·bandwidth·(1 + j/A), so the level
        // there is exactly g0/2 dB.
        return (s * s + s * bandwidth * A + W0 * W0) / (s * s + s * bandwidth / A + W0 * W0);
    }
    case LOWPASS2:
    case HIGHPASS2: {
        // g0 −3.0103 gives Q ≈ 0.7071. At the corner the level is |W0²/(j·W0²/Q)| = Q, which is g0
        // dB.
        const double Q = std::pow(10.0, d.g0 / 20);
        const Complex denominator = s * s + s * W0 / Q + W0 * W0;
        return (d.type == LOWPASS2 ? Complex(W0 * W0) : s * s) / denominator;
    }
    case HIGHSHELF1: {
        // Zero at W0 / A, pole at W0 A, high-frequency gain A^2.
        const double A = std::pow(10.0, d.g0 / 40);
        // At DC this reduces to 1 (0 dB) and at high frequency to A² (g0 dB). At W0 it is
        // A²·√(1+1/A²)/√(1+A²) = A, which is g0/2 dB, so 6 dB gives 3 dB.
        return A * A * (s + W0 / A) / (s + W0 * A);
    }
    case LOWSHELF1: {
        // Zero at W0 A, pole at W0 / A, unity high-frequency gain.
        const double A = std::pow(10.0, d.g0 / 40);
        // Mirror of the high shelf: A² (g0 dB) at DC, 1 at high frequency, and A (g0/2 dB) at W0.
        return (s + W0 * A) / (s + W0 / A);
    }
    case POLEZERO_DC:
    case POLEZERO_HF: {
        // A zero pair whose own level at W0 is g0 dB over a pole pair whose own level at W1 is g1.
        const double W1 = warped(d.fs, d.f1);
        // Divided by W0², the numerator's magnitude at W0 is 1/Qz = 10^(g0/20), hence g0 dB. Qp
        // likewise makes the inverted pole pair read g1 dB at W1.
        const double Qz = std::pow(10.0, -d.g0 / 20);
        const double Qp = std::pow(10.0, d.g1 / 20);
        const Complex shape = (s * s + s * W0 / Qz + W0 * W0) / (s * s + s * W1 / Qp + W1 * W1);
        // The shape alone is W0²/W1² at DC and 1 at high frequency; the DC variant scales it to 1
        // at DC, so its high-frequency level becomes W1²/W0².
        return d.type == POLEZERO_DC ? shape * (W1 * W1) / (W0 * W0) : shape;
    }
    case ALLPASS1:
        // The magnitude is always 1. At W the phase is −2·atan(W/W0), which is −90 degrees at W0.
        return (W0 - s) / (W0 + s);
    case ALLPASS2: {
        // Q is taken directly here, not converted from dB as for LOWPASS2.
        const double Q = d.g0;
        // At W0 the response is (−j·W0²/Q)/(j·W0²/Q) = −1, a phase of ±180 degrees.
        return (s * s - s * W0 / Q + W0 * W0) / (s * s + s * W0 / Q + W0 * W0);
    }
    case BANDSHELF: {
        // A shelf up by g0 dB around W0 times a shelf down by g1 dB around W1.
        const double W1 = warped(d.fs, d.f1);
        const double A0 = std::pow(10.0, d.g0 / 40);
        const double A1 = std::pow(10.0, d.g1 / 40);
        // The first factor rises from 1 to A0² and the second falls from 1 to 1/A1², so DC is 0 dB
        // and the top is g0 − g1 dB. A positive g1 therefore means a cut.
        return (1.0 + s / (W0 / A0)) / (1.0 + s / (W0 * A0)) * (1.0 + s / (W1 * A1)) /
               (1.0 + s / (W1 / A1));
    }
    }
    // Reached only for values outside the listed kinds; they are compared against unity gain.
    return 1;
}

// H(z) of the stored coefficients on the unit circle, z = e^(j 2 pi f / fs).
Complex digitalResponse(const biquad_t &bq, double fs, double f)
{
    // This is e^(−jω), so the Horner forms below give b0 + b1·z⁻¹ + b2·z⁻².
    const Complex zInv = std::polar(1.0, -2 * kPi * f / fs);
    // The stored a0 is used as it is, so this does not assume the coefficients are normalised.
    return (bq.b0 + zInv * (bq.b1 + zInv * bq.b2)) / (bq.a0 + zInv * (bq.a1 + zInv * bq.a2));
}

// Standard error redirected into a temporary file while alive.
class StderrCapture
{
public:
    StderrCapture() : file(std::tmpfile())
    {
        // Flushing first sends anything already buffered to the real stderr, not into the capture.
        std::fflush(stderr);
        // A duplicate of the original descriptor is kept so the destructor can restore it.
        saved = dup(fileno(stderr));
        dup2(fileno(file), fileno(stderr));
    }
    ~StderrCapture()
    {
        // Flushes pending output into the file before descriptor 2 points back at the terminal.
        std::fflush(stderr);
        dup2(saved, fileno(stderr));
        close(saved);
        // A tmpfile is removed automatically when it is closed.
        std::fclose(file);
    }
    // A copy would restore and close the same saved descriptor twice.
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written so far.
    QByteArray text()
    {
        std::fflush(stderr);
        // Reads from the start every time, so text() returns everything captured since
        // construction, not just what came since the last call.
        std::rewind(file);
        QByteArray all;
        char chunk[256];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            all.append(chunk, int(n));
        return all;
    }

private:
    std::FILE *file;
    int saved;
};

// Frequencies across the audio band, for sweeps (all below half of every rate used here).
const double kSweep[] = {0, 5, 20, 63, 100, 250, 707.1, 1000, 2500, 6300, 12000, 18000, 21000};

} // namespace

// These declarations let Design and biquad_t travel through QTest data columns.
Q_DECLARE_METATYPE(Design)
Q_DECLARE_METATYPE(biquad_t)

class TestBiquad : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void flat_data();
    void flat();
    void allPassPhaseAtCentre();
    void matchesAnaloguePrototype_data();
    void matchesAnaloguePrototype();
    void a0IsExactlyOne_data();
    void a0IsExactlyOne();
    void pinnedCoefficients_data();
    void pinnedCoefficients();
    void passThrough_data();
    void passThrough();
    void zeroSamplingRate_data();
    void zeroSamplingRate();
    void nanSamplingRatePassesTheCheck();
    void dBTransfer_data();
    void dBTransfer();
};

void TestBiquad::levels_data()
{
    QTest::addColumn<Design>("design");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("expected"); // dB
    // The tolerance is set per row: exact levels get 1e-9, while rows read off a rounded frequency
    // or an asymptote get more.
    QTest::addColumn<double>("tolerance");

    const Design peak{PEAK, 48000, 1000, 6, 1, 0};
    QTest::newRow("peak at centre") << peak << 1000.0 << 6.0 << 1e-9;
    // 707.1 is a rounding of 1000/√2, so the exact g0/2 at the edge is only met to within 5e-4 dB.
    QTest::newRow("peak half level at lower edge") << peak << 707.1 << 3.0 << 5e-4;
    QTest::newRow("peak far below") << peak << 10.0 << 0.0 << 0.01;
    QTest::newRow("peak far above") << peak << 23000.0 << 0.0 << 0.01;
    const Design cut{PEAK, 44100, 250, -12, 2, 0};
    QTest::newRow("cut at centre") << cut << 250.0 << -12.0 << 1e-9;
    // 250/2^(2/2) is exactly 125, so this edge gets the tight tolerance.
    QTest::newRow("cut half level at lower edge") << cut << 125.0 << -6.0 << 1e-9;

    const Design butterworth{LOWPASS2, 48000, 1000, -3.0103, 0, 0};
    QTest::newRow("lowpass near DC") << butterworth << 1.0 << 0.0 << 1e-6;
    QTest::newRow("lowpass at corner") << butterworth << 1000.0 << -3.0103 << 1e-9;
    const Design resonant{LOWPASS2, 48000, 3000, 6, 0, 0};
    QTest::newRow("resonant lowpass at corner") << resonant << 3000.0 << 6.0 << 1e-9;

    const Design highpass{HIGHPASS2, 48000, 1000, 0, 0, 0};
    QTest::newRow("highpass at corner") << highpass << 1000.0 << 0.0 << 1e-9;
    QTest::newRow("highpass at fs/2") << highpass << 24000.0 << 0.0 << 1e-9;
    // Two decades' worth of slope is not expected: a second-order high-pass falls about 40 dB per
    // decade.
    QTest::newRow("highpass one decade down") << highpass << 100.0 << -40.0 << 0.05;

    const Design highshelf{HIGHSHELF1, 48000, 1000, 6, 0, 0};
    QTest::newRow("high shelf at DC") << highshelf << 0.0 << 0.0 << 1e-9;
    QTest::newRow("high shelf at corner") << highshelf << 1000.0 << 3.0 << 1e-9;
    QTest::newRow("high shelf at fs/2") << highshelf << 24000.0 << 6.0 << 1e-9;
    const Design lowshelf{LOWSHELF1, 48000, 1000, 6, 0, 0};
    QTest::newRow("low shelf at DC") << lowshelf << 0.0 << 6.0 << 1e-9;
    QTest::newRow("low shelf at corner") << lowshelf << 1000.0 << 3.0 << 1e-9;
    QTest::newRow("low shelf at fs/2") << lowshelf << 24000.0 << 0.0 << 1e-9;
    const Design lowcut{LOWSHELF1, 96000, 300, -9, 0, 0};
    QTest::newRow("low cut at DC") << lowcut << 0.0 << -9.0 << 1e-9;
    // Half the −9 dB shelf depth, as at every first-order shelf corner.
    QTest::newRow("low cut at corner") << lowcut << 300.0 << -4.5 << 1e-9;

    // Zero pair at 100 Hz over pole pair at 50 Hz: the levels at the ends are the squared ratio
    // of the (warped) frequencies.
    const double span = 40 * std::log10(warped(48000, 100) / warped(48000, 50));
    const Design dc{POLEZERO_DC, 48000, 100, -6, 50, 3};
    QTest::newRow("pole-zero DC at DC") << dc << 0.0 << 0.0 << 1e-9;
    QTest::newRow("pole-zero DC at fs/2") << dc << 24000.0 << -span << 1e-9;
    const Design hf{POLEZERO_HF, 48000, 100, -6, 50, 3};
    QTest::newRow("pole-zero HF at DC") << hf << 0.0 << span << 1e-9;
    QTest::newRow("pole-zero HF at fs/2") << hf << 24000.0 << 0.0 << 1e-9;
    // Far apart, each pair shows its own level: the poles' g1 around f1, the zeros' g0 around f0.
    const Design apart{POLEZERO_HF, 48000, 4000, -10, 40, 5};
    QTest::newRow("pole-zero zeros alone") << apart << 4000.0 << -10.0 << 0.01;
    const Design apartDc{POLEZERO_DC, 48000, 4000, -10, 40, 5};
    QTest::newRow("pole-zero poles alone") << apartDc << 40.0 << 5.0 << 0.01;

    // Up by 6 dB around 30 Hz, down by 4 dB around 15 kHz.
    const Design band{BANDSHELF, 48000, 30, 6, 15000, 4};
    QTest::newRow("band shelf at DC") << band << 0.0 << 0.0 << 1e-9;
    QTest::newRow("band shelf half way up at f0") << band << 30.0 << 3.0 << 0.01;
    QTest::newRow("band shelf plateau") << band << 670.0 << 6.0 << 0.05;
    // The 6 dB plateau minus half of the 4 dB cut gives 4 dB.
    QTest::newRow("band shelf half way down at f1") << band << 15000.0 << 4.0 << 0.01;
    // 6 − 4 = 2 dB. In the dip below, −8 − (−3) = −5 dB.
    QTest::newRow("band shelf at fs/2") << band << 24000.0 << 2.0 << 1e-9;
    const Design dip{BANDSHELF, 96000, 50, -8, 20000, -3};
    QTest::newRow("band dip plateau") << dip << 1000.0 << -8.0 << 0.05;
    QTest::newRow("band dip at fs/2") << dip << 48000.0 << -5.0 << 1e-9;
}

void TestBiquad::levels()
{
    QFETCH(Design, design);
    QFETCH(double, f);
    QFETCH(double, expected);
    QFETCH(double, tolerance);

    const double level = biquad_dB_transfer(designed(design), design.fs, f);
    // The negated comparison also fails on a NaN level, since every comparison with NaN is false.
    if (!(std::abs(level - expected) <= tolerance))
        QFAIL(qPrintable(QStringLiteral("%1 dB at %2 Hz, expected %3 dB")
                             .arg(level, 0, 'g', 12)
                             .arg(f)
                             .arg(expected, 0, 'g', 12)));
}

void TestBiquad::flat_data()
{
    QTest::addColumn<Design>("design");
    QTest::newRow("peak of 0 dB") << Design{PEAK, 48000, 1000, 0, 1, 0};
    QTest::newRow("narrow peak of 0 dB") << Design{PEAK, 44100, 3000, 0, 0.1, 0};
    QTest::newRow("allpass1") << Design{ALLPASS1, 48000, 1000, 0, 0, 0};
    QTest::newRow("allpass1 low") << Design{ALLPASS1, 44100, 40, 0, 0, 0};
    QTest::newRow("allpass2") << Design{ALLPASS2, 48000, 1000, 0.7071, 0, 0};
    QTest::newRow("allpass2 sharp") << Design{ALLPASS2, 96000, 250, 8, 0, 0};
    QTest::newRow("band shelf of 0 dB") << Design{BANDSHELF, 48000, 200, 0, 5000, 0};
}

void TestBiquad::flat()
{
    QFETCH(Design, design);
    const biquad_t bq = designed(design);
    // The 1e-9 dB bound holds at every sweep frequency, DC included.
    for (double f : kSweep)
        QVERIFY2(std::abs(biquad_dB_transfer(bq, design.fs, f)) < 1e-9,
                 qPrintable(QStringLiteral("at %1 Hz").arg(f)));
}

void TestBiquad::allPassPhaseAtCentre()
{
    // Flat magnitude alone would also fit the pass-through section: the phase shows the design.
    const double lag1 =
        std::arg(digitalResponse(designed({ALLPASS1, 48000, 1000, 0, 0, 0}), 48000, 1000)) * 180 /
        kPi;
    QVERIFY2(std::abs(lag1 + 90) < 1e-9, qPrintable(QString::number(lag1)));

    const double lag2 =
        std::arg(digitalResponse(designed({ALLPASS2, 48000, 1000, 0.7071, 0, 0}), 48000, 1000)) *
        180 / kPi;
    // std::arg may return +π or −π at this point, so only the magnitude of the angle is checked.
    QVERIFY2(std::abs(std::abs(lag2) - 180) < 1e-9, qPrintable(QString::number(lag2)));

    // Half way down in log frequency the first-order phase has not yet reached -45 degrees.
    const double below =
        std::arg(digitalResponse(designed({ALLPASS1, 48000, 1000, 0, 0, 0}), 48000, 100)) * 180 /
        kPi;
    // −2·atan(W/W0) with W/W0 ≈ 0.1 gives about −11.4 degrees.
    QVERIFY2(below < 0 && below > -45, qPrintable(QString::number(below)));
}

void TestBiquad::matchesAnaloguePrototype_data()
{
    QTest::addColumn<Design>("design");
    QTest::newRow("peak boost") << Design{PEAK, 48000, 1000, 6, 1, 0};
    QTest::newRow("peak cut, wide") << Design{PEAK, 44100, 120, -10, 2.5, 0};
    QTest::newRow("peak near fs/2") << Design{PEAK, 48000, 16000, 4, 0.5, 0};
    QTest::newRow("lowpass Butterworth") << Design{LOWPASS2, 48000, 1000, -3.0103, 0, 0};
    QTest::newRow("lowpass resonant") << Design{LOWPASS2, 96000, 80, 9, 0, 0};
    QTest::newRow("highpass") << Design{HIGHPASS2, 48000, 1000, 0, 0, 0};
    QTest::newRow("highpass damped") << Design{HIGHPASS2, 44100, 40, -6, 0, 0};
    QTest::newRow("high shelf up") << Design{HIGHSHELF1, 48000, 2000, 6, 0, 0};
    QTest::newRow("high shelf down") << Design{HIGHSHELF1, 44100, 8000, -4, 0, 0};
    QTest::newRow("low shelf up") << Design{LOWSHELF1, 48000, 200, 6, 0, 0};
    QTest::newRow("low shelf down") << Design{LOWSHELF1, 96000, 1000, -12, 0, 0};
    QTest::newRow("pole-zero DC") << Design{POLEZERO_DC, 48000, 60, -6, 30, 3};
    QTest::newRow("pole-zero DC, zeros below poles") << Design{POLEZERO_DC, 48000, 80, 3, 300, -2};
    QTest::newRow("pole-zero HF") << Design{POLEZERO_HF, 48000, 60, -6, 30, 3};
    QTest::newRow("pole-zero HF, high") << Design{POLEZERO_HF, 96000, 5000, 0, 2000, 6};
    QTest::newRow("allpass1") << Design{ALLPASS1, 48000, 1000, 0, 0, 0};
    QTest::newRow("allpass1 high") << Design{ALLPASS1, 44100, 9000, 0, 0, 0};
    QTest::newRow("allpass2") << Design{ALLPASS2, 48000, 1500, 0.7, 0, 0};
    QTest::newRow("allpass2 sharp") << Design{ALLPASS2, 96000, 250, 8, 0, 0};
    QTest::newRow("band shelf") << Design{BANDSHELF, 48000, 100, 6, 8000, 4};
    QTest::newRow("band shelf, close corners") << Design{BANDSHELF, 48000, 500, -6, 1000, 9};
}

void TestBiquad::matchesAnaloguePrototype()
{
    QFETCH(Design, design);
    const biquad_t bq = designed(design);
    for (double f : kSweep) {
        const Complex analogue = analogueResponse(design, f);
        const double level = biquad_dB_transfer(bq, design.fs, f);
        // Only then is the expected level minus infinity, so the dB comparison is skipped.
        if (analogue == 0.0) { // the high-pass at DC
            QCOMPARE(level, -std::numeric_limits<double>::infinity());
            continue;
        }
        // Magnitude within 1e-7 dB; the complex check below then bounds the error relative to the
        // prototype's size.
        QVERIFY2(std::abs(level - dB(analogue)) < 1e-7,
                 qPrintable(QStringLiteral("%1 Hz: %2 dB, prototype %3 dB")
                                .arg(f)
                                .arg(level, 0, 'g', 12)
                                .arg(dB(analogue), 0, 'g', 12)));
        // The phase follows as well: the whole complex response matches.
        const Complex digital = digitalResponse(bq, design.fs, f);
        QVERIFY2(std::abs(digital - analogue) <= 1e-8 * std::abs(analogue),
                 qPrintable(QStringLiteral("%1 Hz: phase %2, prototype %3")
                                .arg(f)
                                .arg(std::arg(digital))
                                .arg(std::arg(analogue))));
    }
}

void TestBiquad::a0IsExactlyOne_data()
{
    QTest::addColumn<Design>("design");
    // Every kind, with rates and frequencies that leave a0 far from 1 before normalisation.
    const double rates[] = {8000, 44100, 192000};
    // Each integer from PEAK to BANDSHELF is cast to a kind.
    for (int kind = PEAK; kind <= BANDSHELF; ++kind) {
        for (double fs : rates) {
            // f0 = fs/400 gives 20 Hz at 8000 and 480 Hz at 192000. ALLPASS2 gets 0.5 because its
            // g0 is Q itself rather than a level in dB.
            const Design d{TYPE(kind), fs, fs / 400, kind == ALLPASS2 ? 0.5 : -7.5, 1.5, 4.25};
            QTest::addRow("kind %d at %g Hz", kind, fs) << d;
        }
    }
    // The second frequency is far above the first: 25 Hz against 11000 Hz.
    QTest::addRow("pole-zero with second frequency")
        << Design{POLEZERO_HF, 48000, 25, -6, 11000, 3};
}

void TestBiquad::a0IsExactlyOne()
{
    QFETCH(Design, design);
    const biquad_t bq = designed(design);
    // With designed's NaN prefill, this also shows a0 was written.
    QCOMPARE(bq.a0, 1.0);
    // Every other field was written with a finite value.
    for (double c : {bq.b0, bq.b1, bq.b2, bq.a1, bq.a2})
        QVERIFY(std::isfinite(c));
    // First-order kinds keep their second-order terms at zero.
    if (isFirstOrder(design.type)) {
        QCOMPARE(bq.b2, 0.0);
        QCOMPARE(bq.a2, 0.0);
    } else {
        // A second-order kind must actually use its second pole term.
        QVERIFY(bq.a2 != 0);
    }
}

void TestBiquad::pinnedCoefficients_data()
{
    QTest::addColumn<Design>("design");
    QTest::addColumn<biquad_t>("expected");

    // Produced by reference_coefficients.py beside this file (an independent computation).
    const struct
    {
        Design design;
        // Each expected set is in member order b0, b1, b2, a0, a1, a2, with a0 fourth and 1.0. In
        // the all-pass rows the numerator mirrors the denominator: b0 = a1 (first order), or b0 =
        // a2 and b2 = 1 (second order).
        biquad_t expected;
    } table[] = {
        {{PEAK, 48000.0, 1000.0, 6.0, 1.0, 0.0},
         {1.0315522102670907, -1.9200273471431126, 0.905042977167335, 1.0, -1.9200273471431126,
          0.9365951874344257}},
        {{LOWPASS2, 48000.0, 1000.0, -3.0103, 0.0, 0.0},
         {0.003916126658895498, 0.007832253317790996, 0.003916126658895498, 1.0,
          -1.8153410819388351, 0.8310055885744171}},
        {{HIGHPASS2, 44100.0, 80.0, 0.0, 0.0, 0.0},
         {0.9943010880573464, -1.9886021761146928, 0.9943010880573464, 1.0, -1.9885375869222708,
          0.988666765307115}},
        {{HIGHSHELF1, 48000.0, 2000.0, 6.0, 0.0, 0.0},
         {1.8392010505120415, -1.5255927442200106, 0.0, 1.0, -0.6863916937079692, 0.0}},
        {{LOWSHELF1, 48000.0, 200.0, -4.5, 0.0, 0.0},
         {0.9932562207864669, -0.9733866294655873, 0.0, 1.0, -0.9666428502520542, 0.0}},
        {{POLEZERO_DC, 48000.0, 60.0, -6.0, 30.0, 3.0},
         {0.2501452869489794, -0.4992924675645404, 0.24916258044616643, 1.0, -1.99720836980499,
          0.9972237696355954}},
        {{POLEZERO_HF, 48000.0, 60.0, -6.0, 30.0, 3.0},
         {1.0005888629698172, -1.9971852698215948, 0.9966580066491733, 1.0, -1.99720836980499,
          0.9972237696355954}},
        {{ALLPASS1, 96000.0, 500.0, 0.0, 0.0, 0.0},
         {-0.9677990889307994, 1.0, 0.0, 1.0, -0.9677990889307994, 0.0}},
        {{ALLPASS2, 48000.0, 1500.0, 0.7, 0.0, 0.0},
         {0.7553864889988898, -1.7216572298288184, 1.0, 1.0, -1.7216572298288184,
          0.7553864889988898}},
        {{BANDSHELF, 48000.0, 100.0, 6.0, 8000.0, 4.0},
         {1.4836294757114408, -1.7046307632623858, 0.23252200800974648, 1.0, -1.3528516015819103,
          0.36437232204071196}},
    };
    for (const auto &row : table)
        QTest::addRow("kind %d", int(row.design.type)) << row.design << row.expected;
}

void TestBiquad::pinnedCoefficients()
{
    QFETCH(Design, design);
    QFETCH(biquad_t, expected);
    const biquad_t bq = designed(design);

    const double actual[] = {bq.b0, bq.b1, bq.b2, bq.a0, bq.a1, bq.a2};
    const double wanted[] = {expected.b0, expected.b1, expected.b2,
                             expected.a0, expected.a1, expected.a2};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(std::abs(actual[i] - wanted[i]) <= 1e-12 * std::max(1.0, std::abs(wanted[i])),
                 qPrintable(QStringLiteral("coefficient %1: %2, expected %3")
                                .arg(i)
                                .arg(actual[i], 0, 'g', 17)
                                .arg(wanted[i], 0, 'g', 17)));
}

void TestBiquad::passThrough_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fs");
    // Type values outside the kinds, from both ends of int, must give the pass-through section
    // whatever the rate.
    QTest::newRow("-1") << -1 << 48000.0;
    QTest::newRow("lowest int") << INT_MIN << 48000.0;
    QTest::newRow("10") << 10 << 48000.0;
    QTest::newRow("255") << 255 << 44100.0;
    QTest::newRow("highest int") << INT_MAX << 96000.0;
    QTest::newRow("negative rate") << -3 << -48000.0;
}

void TestBiquad::passThrough()
{
    QFETCH(int, type);
    QFETCH(double, fs);

    // 7 in every field means each one must be overwritten.
    biquad_t bq = {7, 7, 7, 7, 7, 7};
    biquad_init(bq, TYPE(type), fs, 1000, 6, 1, 3);
    QCOMPARE(bq.b0, 1.0);
    QCOMPARE(bq.b1, 0.0);
    QCOMPARE(bq.b2, 0.0);
    QCOMPARE(bq.a0, 1.0);
    QCOMPARE(bq.a1, 0.0);
    QCOMPARE(bq.a2, 0.0);
    for (double f : kSweep)
        QCOMPARE(biquad_dB_transfer(bq, fs, f), 0.0);
}

void TestBiquad::zeroSamplingRate_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("fs");
    QTest::newRow("peak") << int(PEAK) << 0.0;
    QTest::newRow("band shelf") << int(BANDSHELF) << 0.0;
    // −0.0 compares equal to 0, so it must be refused like zero.
    QTest::newRow("allpass1, negative zero") << int(ALLPASS1) << -0.0;
    // A zero rate must be reported even for a type outside the kinds.
    QTest::newRow("outside the kinds") << 42 << 0.0;
}

void TestBiquad::zeroSamplingRate()
{
    QFETCH(int, type);
    QFETCH(double, fs);

    // Distinct values let each field prove it was left untouched.
    const biquad_t before = {0.5, -0.25, 0.125, 2, -1.5, 0.75};
    biquad_t bq = before;
    StderrCapture err;
    biquad_init(bq, TYPE(type), fs, 1000, 6, 1, 3);
    // The test expects exactly this one line on stderr.
    QCOMPARE(err.text(), QByteArray("fs!=0\n"));
    QCOMPARE(bq.b0, before.b0);
    QCOMPARE(bq.b1, before.b1);
    QCOMPARE(bq.b2, before.b2);
    QCOMPARE(bq.a0, before.a0);
    QCOMPARE(bq.a1, before.a1);
    QCOMPARE(bq.a2, before.a2);
}

void TestBiquad::nanSamplingRatePassesTheCheck()
{
    StderrCapture err;

    biquad_t outside = {7, 7, 7, 7, 7, 7};
    // NaN compares unequal to 0, so it passes the zero check; an unknown kind still yields the
    // pass-through section.
    biquad_init(outside, TYPE(-1), kNaN, 1000, 6, 1, 3);
    QCOMPARE(outside.b0, 1.0);
    QCOMPARE(outside.a1, 0.0);

    biquad_t peak = {7, 7, 7, 7, 7, 7};
    biquad_init(peak, PEAK, kNaN, 1000, 6, 1, 3);
    // A real kind then computes NaN coefficients, yet a0 is still set to 1.
    QVERIFY(std::isnan(peak.b0));
    QCOMPARE(peak.a0, 1.0);

    // Neither call may print anything.
    QCOMPARE(err.text(), QByteArray());
}

void TestBiquad::dBTransfer_data()
{
    QTest::addColumn<biquad_t>("bq");
    QTest::addColumn<double>("fs");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("expected");

    const double sixdB = 20 * std::log10(2.0);
    QTest::newRow("gain of two") << biquad_t{2, 0, 0, 1, 0, 0} << 48000.0 << 3000.0 << sixdB;
    // The level is 1/2, which is −6.02 dB, so the function divides by the stored a0.
    QTest::newRow("stored a0 is used") << biquad_t{1, 0, 0, 2, 0, 0} << 48000.0 << 3000.0 << -sixdB;
    // At DC z = 1, so the level is 4/(2 − 1) = 4, which is 12.04 dB.
    QTest::newRow("stored a0 with poles")
        << biquad_t{4, 0, 0, 2, -1, 0} << 48000.0 << 0.0 << 20 * std::log10(4.0);
    // 1 + z^-1: |2 cos(pi f / fs)|
    QTest::newRow("two-tap average at fs/4")
        << biquad_t{1, 1, 0, 1, 0, 0} << 48000.0 << 12000.0 << 10 * std::log10(2.0);
    QTest::newRow("two-tap average at fs/6")
        << biquad_t{1, 1, 0, 1, 0, 0} << 48000.0 << 8000.0 << 20 * std::log10(std::sqrt(3.0));
    // 1 - z^-2: |2 sin(2 pi f / fs)|
    QTest::newRow("second-order difference at fs/8")
        << biquad_t{1, 0, -1, 1, 0, 0} << 8000.0 << 1000.0 << 10 * std::log10(2.0);
    // 1 / (1 - 0.5 z^-1): 1 / sqrt(1.25 - cos w)
    QTest::newRow("one pole at DC") << biquad_t{1, 0, 0, 1, -0.5, 0} << 48000.0 << 0.0 << sixdB;
    // At fs/4, cos ω = 0, so the level is 1/√1.25.
    QTest::newRow("one pole at fs/4")
        << biquad_t{1, 0, 0, 1, -0.5, 0} << 48000.0 << 12000.0 << -10 * std::log10(1.25);
    QTest::newRow("silent numerator") << biquad_t{0, 0, 0, 1, 0.3, 0.1} << 48000.0 << 500.0
                                      << -std::numeric_limits<double>::infinity();
}

void TestBiquad::dBTransfer()
{
    QFETCH(biquad_t, bq);
    QFETCH(double, fs);
    QFETCH(double, f);
    QFETCH(double, expected);

    const double level = biquad_dB_transfer(bq, fs, f);
    // Infinities are compared directly, because inf − inf is NaN and would fail the tolerance
    // check.
    if (std::isinf(expected))
        QCOMPARE(level, expected);
    else
        QVERIFY2(std::abs(level - expected) < 1e-12,
                 qPrintable(QStringLiteral("%1 dB, expected %2 dB")
                                .arg(level, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17)));
}

// No application object is created; these tests need no Qt GUI.
QTEST_APPLESS_MAIN(TestBiquad)
#include "test_biquad.moc"
