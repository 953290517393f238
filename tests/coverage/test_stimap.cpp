// The STI map of the section: at every point inside the room the engine's own STI from the
// octave coefficients in double precision, nothing outside the room, the section clipped by a
// short or low room.
#include "coverage/stimap.h"
#include "syntheticcolumns.h"
#include "teststates.h"

#include <QtTest>

#include <cmath>

// Registering Room and AudienceZone as metatypes lets the QTest data columns below carry them as
// whole values from each row to its test.
Q_DECLARE_METATYPE(Room)
Q_DECLARE_METATYPE(AudienceZone)

namespace {

// Only the three dimensions are set, and every other field keeps whatever Room's own initialisers
// give it, so rows that need reverberation or noise set those fields afterwards.
Room roomOf(double length, double width, double height)
{
    Room room;
    room.length = length;
    room.width = width;
    room.height = height;
    return room;
}

// True when the value lies on the tenth-of-a-metre grid: 1.2 scales to 12.000000000000002, which
// is within 1e-9 of 12, so it counts as on the grid, while 1.25 scales to 12.5 and does not.
bool onGrid(double metres)
{
    return std::abs(metres * 10 - std::round(metres * 10)) < 1e-9;
}

// Turns metres into section indices: the distance index counts tenths from 0.5 m, hence the minus
// 5, and the height index counts tenths from the floor, so 3.0 m at 1.2 m becomes sectionPoint(25,
// 12); lround only gives the right point for values on the grid.
std::size_t pointIndex(double distance, double height)
{
    return static_cast<std::size_t>(sectionPoint(static_cast<int>(std::lround(distance * 10)) - 5,
                                                 static_cast<int>(std::lround(height * 10))));
}

} // namespace

class TestStiMap : public QObject
{
    Q_OBJECT

private slots:
    void mapIsTheEnginesSti_data();
    void mapIsTheEnginesSti();
    void roomClipsTheSection_data();
    void roomClipsTheSection();
};

void TestStiMap::mapIsTheEnginesSti_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<Room>("room");
    QTest::addColumn<AudienceZone>("zone");
    QTest::addColumn<std::vector<double>>("gains");

    // The README room with the largest column steered hard (narrow focal range, full balance).
    QTest::newRow("KR560M, README room")
        << 5 << Room{} << AudienceZone{} << gainsOf(5, 25, 50, 1.0);
    // A short, low, noisy room with a reverberation time per octave, a raked zone and the
    // column higher up: the section is clipped on both sides.
    Room noisy = roomOf(22.4, 15, 8.35);
    noisy.reverberationSeconds = {{2.9, 2.6, 2.2, 2.0, 1.8, 1.5, 1.1}};
    noisy.hasNoise = true;
    noisy.noiseDb = {{62, 58, 50, 45, 40, 35, 30}};
    noisy.speechLevelDbA = 75;
    QTest::newRow("KR330T, short low noisy room")
        << 2 << noisy << zoneOf(4, 18, 1.2, 2.0, 3.1) << gainsOf(2, 10, 80, -0.4);
}

void TestStiMap::mapIsTheEnginesSti()
{
    QFETCH(int, code);
    QFETCH(Room, room);
    QFETCH(AudienceZone, zone);
    QFETCH(std::vector<double>, gains);
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    // A non-empty problem text would mean the row itself is invalid, so the test stops here with
    // that text shown rather than comparing figures that mean nothing.
    QCOMPARE(roomProblem(room, zone, column), std::string());

    // The map is built from the column, the mounting height and the room only; gains reach it
    // later through stiValues, so one map serves every steering state.
    const StiMapCoefficients map(column, zone.mountingHeight, room);
    const RoomEvaluator evaluator(column, zone, room);
    std::vector<double> sti;
    map.stiValues(gains, evaluator, sti);
    // stiValues fills the whole section, with points outside the room included, so its size never
    // depends on the room.
    QCOMPARE(sti.size(), std::size_t(kSectionPointCount));

    // The engine's STI from the octave coefficients in double precision at every third in-room
    // distance and height and on the rear wall and the ceiling.
    const int steps = kArrayModels[code].stepCount;
    // The reference recomputes the step-pair products from the same gains and takes the
    // evaluator's calibration from them, just as the map's caller would.
    const int pairs = stepPairCount(steps);
    std::vector<double> products(static_cast<std::size_t>(pairs));
    stepPairProducts(gains.data(), steps, products.data());
    const StiCalibration calibration = evaluator.calibration(products.data());
    std::vector<PlanePoint> inside;
    int insideCount = 0;
    // Every in-room point is counted to check the map's extent, but only every third distance and
    // height is kept, together with the last in-room column and row, so the clipped edges are
    // always compared.
    for (int j = 0; j < kSectionHeightCount; ++j)
        for (int i = 0; i < kSectionDistanceCount; ++i) {
            const double distance = sectionDistanceMetres(i);
            const double height = sectionHeightMetres(j);
            // The comparison is strict, so a point that lies exactly on the rear wall or the
            // ceiling still counts as inside.
            if (distance > room.length || height > room.height)
                continue;
            ++insideCount;
            const bool onWall = sectionDistanceMetres(i + 1) > room.length ||
                                sectionHeightMetres(j + 1) > room.height;
            if ((i % 3 == 0 && j % 3 == 0) || onWall)
                inside.push_back({distance, height});
        }
    // The map's in-room rectangle must hold exactly the points the loop counted, so its clipping
    // agrees with the test above.
    QCOMPARE(map.distanceCount() * map.heightCount(), insideCount);
    // The coefficients are laid out point by point, then octave by octave, and each octave holds
    // one value per step pair, which is why the offset below is (p * kOctaveCount + k) * pairs.
    std::vector<double> octaves(inside.size() * kOctaveCount * static_cast<std::size_t>(pairs));
    PlanePower(column).octaveCoefficients(inside.data(), static_cast<int>(inside.size()),
                                          zone.mountingHeight, octaves.data());

    // lowest starts at 1 and highest at 0, so the first point sets both.
    double largest = 0;
    double lowest = 1;
    double highest = 0;
    for (std::size_t p = 0; p < inside.size(); ++p) {
        double direct[kOctaveCount];
        for (int k = 0; k < kOctaveCount; ++k)
            direct[k] = quadraticPower(
                products.data(),
                octaves.data() + (p * kOctaveCount + static_cast<std::size_t>(k)) * pairs, pairs);
        const double expected = evaluator.model().at(direct, calibration).sti;
        // Every kept point came from the grid, so pointIndex lands on the same section point the
        // map wrote.
        const double mapped = sti[pointIndex(inside[p].distance, inside[p].height)];
        largest = std::max(largest, std::abs(mapped - expected));
        lowest = std::min(lowest, mapped);
        highest = std::max(highest, mapped);
    }
    qInfo("largest difference from double precision: %.1e STI", largest);
    // The map holds its coefficients as floats (see memoryBytes below), so it is compared with the
    // double-precision figure within a tolerance, not for equality.
    QVERIFY2(largest < 0.002, qPrintable(QString::number(largest)));
    // A map with something to show: the beam's seats and the reverberant corners differ.
    QVERIFY2(lowest > 0.1 && highest < 1 && highest - lowest > 0.1,
             qPrintable(QStringLiteral("%1..%2").arg(lowest).arg(highest)));

    // The seats of the zone that lie on the grid show the zone's own figures, MTIs included.
    const RoomFigures figures = evaluator.figures(gains);
    int seats = 0;
    for (std::size_t z = 0; z < evaluator.points().size(); ++z) {
        const PlanePoint seat = evaluator.points()[z];
        // pointIndex is only exact for grid values, so seats whose height falls between tenths are
        // skipped; the distance is still rounded to the nearest tenth.
        if (!onGrid(seat.height))
            continue;
        ++seats;
        QVERIFY(std::abs(sti[pointIndex(seat.distance, seat.height)] - figures.points[z].sti) <
                0.002);
        // pointAt takes the same section indices as pointIndex, and since it reads the same map
        // its STI must equal stiValues exactly, while its per-octave MTIs are checked against the
        // evaluator's within tolerance.
        const PointSti point = map.pointAt(static_cast<int>(std::lround(seat.distance * 10)) - 5,
                                           static_cast<int>(std::lround(seat.height * 10)), gains,
                                           evaluator.model(), calibration);
        QCOMPARE(point.sti, sti[pointIndex(seat.distance, seat.height)]);
        for (int k = 0; k < kOctaveCount; ++k)
            QVERIFY(std::abs(point.mti[static_cast<std::size_t>(k)] -
                             figures.points[z].mti[static_cast<std::size_t>(k)]) < 0.002);
    }
    // Requiring at least five seats keeps the loop from passing when almost none of the zone's
    // seats fall on the grid.
    QVERIFY2(seats >= 5, qPrintable(QString::number(seats)));
}

void TestStiMap::roomClipsTheSection_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("distances"); // in-room distances from 0.5 m
    QTest::addColumn<int>("heights");   // in-room heights from the floor

    QTest::newRow("README room: shorter only") << 30.0 << 12.0 << 296 << 101;
    QTest::newRow("short and low") << 18.3 << 6.05 << 179 << 61;
    QTest::newRow("the section's own size") << 40.0 << 10.0 << 396 << 101;
    QTest::newRow("larger than the section") << 100.0 << 30.0 << 396 << 101;
    QTest::newRow("smallest room") << 2.0 << 2.5 << 16 << 26;
    // 7.99995 m still reaches the 8.0 m line, giving (8.0 − 0.5) × 10 + 1 = 76 distances, while
    // 7.999 m stops at 7.9 m and gives 75, so the map allows a tolerance smaller than a
    // millimetre.
    QTest::newRow("a tenth of a millimetre short of a line") << 7.99995 << 3.0 << 76 << 31;
    QTest::newRow("a millimetre short of a line") << 7.999 << 3.0 << 75 << 31;
}

void TestStiMap::roomClipsTheSection()
{
    QFETCH(double, length);
    QFETCH(double, height);
    QFETCH(int, distances);
    QFETCH(int, heights);
    const Room room = roomOf(length, 10, height);
    const CoverageColumn column = singleDriver(-10);
    const StiMapCoefficients map(column, 1.5, room);
    QCOMPARE(map.distanceCount(), distances);
    QCOMPARE(map.heightCount(), heights);
    // For this single-driver column the map stores one float per octave per in-room point, so the
    // memory follows directly from the two counts.
    QCOMPARE(map.memoryBytes(), static_cast<std::size_t>(distances) *
                                    static_cast<std::size_t>(heights) * kOctaveCount *
                                    sizeof(float));

    // The zone's far distance is capped at 20 m and never passes the room's length, so it fits
    // every row down to the 2 m room.
    const RoomEvaluator evaluator(column, zoneOf(1, std::min(length, 20.0), 1.2, 1.2, 1.5), room);
    // The one stale entry shows that stiValues resizes and overwrites the vector rather than
    // appending to it.
    std::vector<double> sti = {0.5}; // a vector reused from an earlier map
    map.stiValues({0.0}, evaluator, sti);
    QCOMPARE(sti.size(), std::size_t(kSectionPointCount));
    for (int j = 0; j < kSectionHeightCount; ++j)
        for (int i = 0; i < kSectionDistanceCount; ++i) {
            const double value = sti[static_cast<std::size_t>(sectionPoint(i, j))];
            // Inside the room every value is a real STI strictly between 0 and 1, and map.inRoom
            // must agree; every other point holds NaN.
            const bool inside = i < distances && j < heights;
            QCOMPARE(map.inRoom(i, j), inside);
            if (inside)
                QVERIFY2(value > 0 && value < 1,
                         qPrintable(QStringLiteral("%1, %2").arg(i).arg(j)));
            else
                QVERIFY2(std::isnan(value), qPrintable(QStringLiteral("%1, %2").arg(i).arg(j)));
        }
    const StiCalibration calibration = evaluator.calibration(std::vector<double>{1.0}.data());
    // pointAt refuses a distance one past the room, a height one past it and a negative distance
    // by returning NaN, for the MTIs as well as for the STI.
    QVERIFY(std::isnan(map.pointAt(distances, 0, {0.0}, evaluator.model(), calibration).sti));
    QVERIFY(std::isnan(map.pointAt(0, heights, {0.0}, evaluator.model(), calibration).mti[3]));
    QVERIFY(std::isnan(map.pointAt(-1, 0, {0.0}, evaluator.model(), calibration).sti));
    QCOMPARE(map.pointAt(distances - 1, heights - 1, {0.0}, evaluator.model(), calibration).sti,
             sti[static_cast<std::size_t>(sectionPoint(distances - 1, heights - 1))]);

    // A map made for a larger room, kept while this room's is computed, shows the same: nothing
    // outside this room.
    const StiMapCoefficients larger(column, 1.5, roomOf(100, 10, 30));
    std::vector<double> fromLarger;
    // This map covers points beyond this room, yet with this room's evaluator it gives the same
    // values point for point, NaN included.
    larger.stiValues({0.0}, evaluator, fromLarger);
    for (std::size_t p = 0; p < sti.size(); ++p)
        QVERIFY(fromLarger[p] == sti[p] || (std::isnan(fromLarger[p]) && std::isnan(sti[p])));
    // The larger map holds these points, so the NaN from pointAt must come from the model or
    // calibration of this room's evaluator that is passed in.
    QVERIFY(std::isnan(larger.pointAt(distances, 0, {0.0}, evaluator.model(), calibration).sti));
    QVERIFY(std::isnan(larger.pointAt(0, heights, {0.0}, evaluator.model(), calibration).sti));

    // Without a column there is nothing to show.
    const StiMapCoefficients none;
    // A default map still fills the whole section, with NaN at every point, and overwrites the
    // values left from the earlier call.
    none.stiValues({0.0}, evaluator, sti);
    QCOMPARE(std::count_if(sti.begin(), sti.end(), [](double value) { return std::isnan(value); }),
             std::ptrdiff_t(kSectionPointCount));
    // An empty column gives an empty map even when a room is given.
    QCOMPARE(StiMapCoefficients(CoverageColumn{}, 2.5, room).distanceCount(), 0);
}

QTEST_APPLESS_MAIN(TestStiMap)
#include "test_stimap.moc"
