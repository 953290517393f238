// The plots layer: every text a plot draws, at every size from the smallest the coverage window
// gives it up to a large screen and at the report's print scale, stays inside the plot and clear of
// every other text (the paint engine below records each text's box as the painter places it,
// rotation included); labels are thinned rather than run together; the map's band under a point
// and the section map's metres under a point agree with where the plot draws them.
#include "core/catalogue.h"
#include "coverage/coveragepreview.h"
#include "coverage/sideview.h"
#include "plots/coverageplots.h"
#include "plots/plotparts.h"
#include "plots/sectionmap.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QtTest>

#include <functional>

namespace {

struct DrawnText
{
    QString text;
    QRectF box; // in the device's coordinates
};

// Records the box of every text item the painter hands over, in device coordinates, and nothing
// else.
class TextRecordingEngine : public QPaintEngine
{
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &changed) override
    {
        if (changed.state() & QPaintEngine::DirtyTransform)
            transform = changed.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &baseline, const QTextItem &item) override
    {
        const QRectF box(baseline.x(), baseline.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        texts.push_back({item.text(), transform.mapRect(box)});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnText> texts;

private:
    QTransform transform;
};

class TextRecorder : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable TextRecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

using Drawing = std::function<void(QPainter &, const QRectF &)>;

// The texts `draw` puts into `rect` with the painter scaled by `scale` (the report's print scale),
// in device coordinates.
std::vector<DrawnText> textsOf(const Drawing &draw, QSizeF size, double scale = 1)
{
    TextRecorder device;
    {
        QPainter painter(&device);
        painter.scale(scale, scale);
        draw(painter, QRectF(QPointF(0, 0), size));
    }
    return device.engine.texts;
}

// A prediction to draw: a six-step column, not in its default state, with a zone.
struct Figures
{
    CoveragePreview preview;
    std::vector<double> sectionDb;
    DistanceUniformity uniformity;

    Figures()
    {
        preview.setModel(4);
        preview.setBalance(0.3);
        sectionDb =
            SideViewCoefficients(coverageColumn(preview.model()), preview.field().mountingHeight())
                .levelsDb(preview.gains());
        uniformity = distanceUniformity(preview.field().distanceLevels());
    }
};

const Figures &figures()
{
    static const Figures shown;
    return shown;
}

SectionMapData sideView()
{
    const Figures &f = figures();
    SectionMapData data = sideViewMap(&f.sectionDb, f.preview.model(), 2.5, 1.2);
    data.hasZone = true;
    data.zoneNear = 3;
    data.zoneFar = 25;
    data.zoneNearHeight = 1.2;
    data.zoneFarHeight = 1.8;
    data.note = QStringLiteral("updating…");
    return data;
}

// Made-up values over the section for the maps of a room: `inside` at every point of a room
// 30 m long and 6 m high, `outside` elsewhere.
std::vector<double> roomValues(double inside, double outside)
{
    std::vector<double> values(static_cast<std::size_t>(kSectionPointCount));
    for (int j = 0; j < kSectionHeightCount; ++j)
        for (int i = 0; i < kSectionDistanceCount; ++i)
            values[static_cast<std::size_t>(sectionPoint(i, j))] =
                sectionDistanceMetres(i) <= 30 && sectionHeightMetres(j) <= 6 ? inside : outside;
    return values;
}

SectionMapData stiMap()
{
    static const std::vector<double> sti = roomValues(0.55, std::nan(""));
    SectionMapData data = stiSectionMap(&sti, figures().preview.model(), 2.5, 1.2, 30, 6);
    data.hasZone = true;
    data.zoneNear = 3;
    data.zoneFar = 25;
    data.zoneNearHeight = 1.2;
    data.zoneFarHeight = 1.8;
    return data;
}

Drawing plotNamed(const QString &name, const PlotStyle &style)
{
    const Figures &f = figures();
    if (name == QLatin1String("sti map"))
        return [style](QPainter &painter, const QRectF &rect) {
            drawSectionMap(painter, rect, stiMap(), style);
        };
    if (name == QLatin1String("directivity"))
        return [style, &f](QPainter &painter, const QRectF &rect) {
            drawDirectivityMap(painter, rect, {&f.preview.field().directivityLevels(), 12}, style);
        };
    if (name == QLatin1String("polar"))
        return [style, &f](QPainter &painter, const QRectF &rect) {
            PolarPlotData data;
            data.frequency = 2000;
            data.levelsDb = f.preview.field().directivityLevels().data() + 19 * kElevationCount;
            drawPolarPlot(painter, rect, data, style);
        };
    if (name == QLatin1String("distance"))
        return [style, &f](QPainter &painter, const QRectF &rect) {
            DistancePlotData data;
            data.levelsDb = &f.preview.field().distanceLevels();
            data.medianDb = f.uniformity.medianDb;
            data.shareWithin = f.uniformity.shareWithin;
            data.hasZone = true;
            data.zoneNear = 3;
            data.zoneFar = 25;
            drawDistancePlot(painter, rect, data, style);
        };
    return [style](QPainter &painter, const QRectF &rect) {
        drawSectionMap(painter, rect, sideView(), style);
    };
}

QString describe(const DrawnText &text)
{
    return QStringLiteral("\"%1\" at %2,%3 %4x%5")
        .arg(text.text)
        .arg(text.box.x())
        .arg(text.box.y())
        .arg(text.box.width())
        .arg(text.box.height());
}

} // namespace

class TestPlots : public QObject
{
    Q_OBJECT

private slots:
    void textsStayInsideAndApart_data();
    void textsStayInsideAndApart();
    void labelsAreThinnedNotDropped();
    void directivityBandUnderAPoint();
    void sectionMapLayout();
    void stiLegendNamesTheBands();
    void valuesOnlyInsideTheRoom_data();
    void valuesOnlyInsideTheRoom();
};

void TestPlots::textsStayInsideAndApart_data()
{
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("title");
    QTest::addColumn<double>("scale");
    // The sizes the coverage window gives its plots, from its minimum up, and the report's areas
    // in the plot's units at its print scale.
    const struct
    {
        const char *plot;
        std::vector<QSizeF> sizes;
    } windowSizes[] = {
        {"directivity", {{300, 150}, {360, 190}, {460, 260}, {700, 380}, {1200, 500}}},
        {"polar", {{130, 190}, {160, 240}, {250, 330}, {400, 500}}},
        {"distance", {{170, 190}, {200, 240}, {320, 330}, {800, 500}}},
        {"side view", {{700, 220}, {1000, 250}, {1000, 300}, {1216, 330}, {1900, 480}}},
        {"sti map", {{700, 220}, {1000, 250}, {1216, 330}, {1900, 480}}},
    };
    for (const auto &plot : windowSizes)
        for (const QSizeF &size : plot.sizes)
            QTest::addRow("%s %gx%g", plot.plot, size.width(), size.height())
                << plot.plot << size << true << 1.0;
    const struct
    {
        const char *plot;
        QSizeF points;
    } reportSizes[] = {{"side view", {510, 140}}, {"side view", {245, 80}},
                       {"sti map", {245, 80}},    {"sti map", {510, 140}},
                       {"distance", {162, 178}},  {"directivity", {162, 178}},
                       {"polar", {162, 178}}};
    for (const auto &plot : reportSizes)
        QTest::addRow("report %s", plot.plot) << plot.plot << plot.points / 0.55 << false << 0.55;
}

void TestPlots::textsStayInsideAndApart()
{
    QFETCH(QString, plot);
    QFETCH(QSizeF, size);
    QFETCH(bool, title);
    QFETCH(double, scale);
    PlotStyle style;
    style.title = title;
    const std::vector<DrawnText> texts = textsOf(plotNamed(plot, style), size, scale);
    QVERIFY2(texts.size() >= 8, qPrintable(QString::number(texts.size())));
    const QRectF inside(QPointF(0, 0), size * scale);
    for (const DrawnText &text : texts)
        QVERIFY2(inside.contains(text.box), qPrintable(describe(text)));
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!texts[i].box.intersects(texts[j].box),
                     qPrintable(describe(texts[i]) + " and " + describe(texts[j])));
}

// Narrow plots keep a regular subset of their axis labels: every other octave, say, never
// none, and all of them where there is room.
void TestPlots::labelsAreThinnedNotDropped()
{
    const auto octaveLabels = [](double width) {
        int count = 0;
        for (const DrawnText &text :
             textsOf(plotNamed(QStringLiteral("directivity"), {}), QSizeF(width, 300)))
            count += QStringList({"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"})
                         .contains(text.text);
        return count;
    };
    QCOMPARE(octaveLabels(1200), 10);
    const int narrow = octaveLabels(300);
    QVERIFY2(narrow >= 3 && narrow < 10, qPrintable(QString::number(narrow)));

    // The stride against a brute-force check of the gaps between the kept labels.
    const QFontMetricsF metrics(plotLabelFont());
    const std::vector<QString> texts{"125", "250", "500", "1k", "2k"};
    for (double spacing : {8.0, 14.0, 22.0, 30.0, 60.0}) {
        std::vector<double> centres;
        for (std::size_t i = 0; i < texts.size(); ++i)
            centres.push_back(100 + spacing * static_cast<double>(i));
        const int stride = labelStride(centres, texts);
        const auto clears = [&](int k) {
            for (std::size_t i = static_cast<std::size_t>(k); i < texts.size(); i += k)
                if (centres[i] - metrics.horizontalAdvance(texts[i]) / 2 -
                        (centres[i - k] + metrics.horizontalAdvance(texts[i - k]) / 2) <
                    6)
                    return false;
            return true;
        };
        QVERIFY(stride == static_cast<int>(texts.size()) || clears(stride));
        for (int smaller = 1; smaller < stride; ++smaller)
            QVERIFY(!clears(smaller));
    }
}

// Where a click lands on the map is the band drawn there: the band's label is centred over it.
void TestPlots::directivityBandUnderAPoint()
{
    const QSizeF size(600, 320);
    const std::vector<DrawnText> texts =
        textsOf(plotNamed(QStringLiteral("directivity"), {}), size);
    // The octave bands the axis labels: 31 Hz to 16 kHz.
    const int octaves[] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28};
    int checked = 0;
    for (const DrawnText &text : texts)
        for (int band : octaves) {
            const int frequency = kBandFrequencies[band];
            const QString label = frequency >= 1000 ? QStringLiteral("%1k").arg(frequency / 1000)
                                                    : QString::number(frequency);
            if (text.text == label) {
                QCOMPARE(directivityMapBandAt(size, text.box.center().x()), band);
                ++checked;
            }
        }
    QCOMPARE(checked, 10);
    QCOMPARE(directivityMapBandAt(size, 2), -1);
    QCOMPARE(directivityMapBandAt(size, size.width() - 2), -1);
}

// The layout fits the section at equal scale; at the fitting height nothing is left below the
// map's labels, and the metres under a point are those drawn there.
void TestPlots::sectionMapLayout()
{
    const SectionMapData data = sideView();
    for (double width : {700.0, 1000.0, 1600.0}) {
        const double height = sectionMapHeightFor(width, data);
        const SectionMapLayout layout = ::sectionMapLayout(QSizeF(width, height), data);
        QVERIFY(qFuzzyCompare(layout.map.width(), 4 * layout.map.height()));
        // Taller adds nothing to the map; the width is what limits it.
        QCOMPARE(::sectionMapLayout(QSizeF(width, height + 100), data).map, layout.map);
        const std::vector<DrawnText> texts =
            textsOf(plotNamed(QStringLiteral("side view"), {}), QSizeF(width, height));
        double lowest = 0;
        for (const DrawnText &text : texts) {
            lowest = std::max(lowest, text.box.bottom());
            if (text.text == QLatin1String("20"))
                QCOMPARE(std::round(layout.distanceAt(text.box.center().x())), 20.0);
        }
        QVERIFY2(height - lowest < 6, qPrintable(QString::number(height - lowest)));
        QCOMPARE(layout.heightAt(layout.map.bottom()), 0.0);
        QVERIFY(qFuzzyCompare(layout.heightAt(layout.map.top()), 10.0));
    }
}

// The STI legend numbers the scale and names the qualification bands: all twelve where the
// legend is tall, a regular part of them (never none) at the report's size.
void TestPlots::stiLegendNamesTheBands()
{
    const QStringList bands{"U", "J", "I", "H", "G", "F", "E", "D", "C", "B", "A", "A+"};
    const auto legendTexts = [&](QSizeF size, double scale) {
        QStringList shown;
        PlotStyle style;
        style.title = scale == 1; // a report's figure has its caption instead
        for (const DrawnText &text :
             textsOf(plotNamed(QStringLiteral("sti map"), style), size / scale, scale))
            if (bands.contains(text.text) ||
                QStringList({"0.0", "0.5", "1.0", "STI"}).contains(text.text))
                shown << text.text;
        return shown;
    };
    const QStringList tall = legendTexts(QSizeF(1900, 800), 1);
    for (const QString &band : bands)
        QVERIFY2(tall.count(band) == 1, qPrintable(tall.join(' ')));
    // Beside the side view on the report.
    const QStringList report = legendTexts(QSizeF(245, 80), 0.55);
    for (const char *always : {"0.0", "0.5", "1.0", "STI", "U", "A+"})
        QVERIFY2(report.contains(QLatin1String(always)), qPrintable(report.join(' ')));
    const int inner =
        static_cast<int>(std::count_if(report.begin(), report.end(), [&](const QString &t) {
            return bands.contains(t) && t != QLatin1String("U") && t != QLatin1String("A+");
        }));
    QVERIFY2(inner >= 2 && inner < 10, qPrintable(report.join(' ')));
}

// With a room (30 m long, 6 m high) a map colours only the points inside it: the STI map whose
// values beyond the room are not numbers, and a level map whose values go on beyond it. A room
// larger than the section clips nothing and draws no wall.
void TestPlots::valuesOnlyInsideTheRoom_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("hasRoom");
    QTest::addColumn<double>("roomLength");
    QTest::addColumn<double>("roomHeight");
    QTest::newRow("sti map") << "sti" << true << 30.0 << 6.0;
    QTest::newRow("sti values without the room's walls") << "sti" << false << 30.0 << 6.0;
    QTest::newRow("level map in a room") << "level" << true << 30.0 << 6.0;
    QTest::newRow("level map in a larger room") << "level" << true << 50.0 << 12.0;
}

void TestPlots::valuesOnlyInsideTheRoom()
{
    QFETCH(QString, map);
    QFETCH(bool, hasRoom);
    QFETCH(double, roomLength);
    QFETCH(double, roomHeight);
    static const std::vector<double> sti = roomValues(0.55, std::nan(""));
    static const std::vector<double> levels = roomValues(-12, -30);
    const bool stiValues = map == QLatin1String("sti");
    const Figures &f = figures();
    SectionMapData data =
        stiValues ? stiSectionMap(&sti, f.preview.model(), 2.5, 1.2, roomLength, roomHeight)
                  : sideViewMap(&levels, f.preview.model(), 2.5, 1.2);
    data.hasRoom = hasRoom;
    data.roomLength = roomLength;
    data.roomHeight = roomHeight;

    const QSize size(1216, 330);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawSectionMap(painter, QRectF(QPointF(0, 0), QSizeF(size)), data);
    }
    const SectionMapLayout layout = ::sectionMapLayout(QSizeF(size), data);
    const auto pixel = [&](double distance, double height) {
        return image.pixel(layout.at(distance, height).toPoint());
    };
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    };
    // Points clear of the grid lines, the ear line, the zone and the column.
    const QRgb insideColour = data.scale.colourOf(stiValues ? 0.55 : -12);
    QVERIFY(near(pixel(15, 3), insideColour));
    QVERIFY(near(pixel(29, 5), insideColour));
    const bool walls = hasRoom && roomLength < 40;
    const QRgb beyondWall = pixel(35, 3);
    const QRgb aboveCeiling = pixel(15, 7.3);
    QCOMPARE(near(beyondWall, kNoValueColour), stiValues || walls);
    QCOMPARE(near(aboveCeiling, kNoValueColour), stiValues || walls);
    if (!stiValues && !walls)
        QVERIFY(near(beyondWall, data.scale.colourOf(-30)));
    // The rear wall and the ceiling are drawn as the floor is, only where the room has them.
    QCOMPARE(near(pixel(30, 3), kPlotTextColour.rgb()), walls);
    QCOMPARE(near(pixel(15, 6), kPlotTextColour.rgb()), walls);
}

QTEST_MAIN(TestPlots)
#include "test_plots.moc"
