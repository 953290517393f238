// The coverage window's four plots as Qt Quick items: each draws one of the plots layer's
// drawings (plots/coverageplots.h, plots/sectionmap.h) from what its CoverageModel holds, and
// repaints (update()) whenever the model's levels, pinned reference, polar band or side view
// change; painting only reads the levels the model already holds.
// - DirectivityMapView: the directivity map, the polar plot's band marked;
// - PolarPlotView: the vertical polar at the model's polar band;
// - DistancePlotView: the level over distance with its band around the median and the zone;
// - SideViewPlot: the level over the section in front of the column, coloured from 0 to -40 dB,
//   with the column, the floor, the ear height, the audience zone and the pinned state's -6 dB
//   outline.
// The polar and distance plots draw the pinned reference dashed.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>

#include <atomic>

class CoverageModel;
class QPainter;

class CoveragePlot : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(CoverageModel *coverage READ coverage WRITE setCoverage NOTIFY coverageChanged)

public:
    explicit CoveragePlot(QQuickItem *parent = nullptr);

    CoverageModel *coverage() const { return model; }
    void setCoverage(CoverageModel *coverage);

    // How many times the view has painted itself so far (painting may happen on the render
    // thread, so there is no signal for it).
    Q_INVOKABLE int paintCount() const { return paints.load(); }

    void paint(QPainter *painter) final;

signals:
    void coverageChanged();

protected:
    // Draws the view into (0, 0, width, height); called only with a model.
    virtual void draw(QPainter &painter, const CoverageModel &coverage) = 0;

private:
    QPointer<CoverageModel> model;
    std::atomic<int> paints{0};
};

class DirectivityMapView : public CoveragePlot
{
    Q_OBJECT

public:
    using CoveragePlot::CoveragePlot;

    // The band frequency (Hz) under the horizontal position x, or 0 outside the map.
    Q_INVOKABLE int frequencyAt(qreal x) const;

protected:
    void draw(QPainter &painter, const CoverageModel &coverage) override;
};

class PolarPlotView : public CoveragePlot
{
    Q_OBJECT

public:
    using CoveragePlot::CoveragePlot;

protected:
    void draw(QPainter &painter, const CoverageModel &coverage) override;
};

class DistancePlotView : public CoveragePlot
{
    Q_OBJECT

public:
    using CoveragePlot::CoveragePlot;

protected:
    void draw(QPainter &painter, const CoverageModel &coverage) override;
};

class SideViewPlot : public CoveragePlot
{
    Q_OBJECT
    // The height at which the map fills the view's width, for the window's layout.
    Q_PROPERTY(qreal fittingHeight READ fittingHeight NOTIFY fittingHeightChanged)

public:
    explicit SideViewPlot(QQuickItem *parent = nullptr);

    // What the picture shows at the view's point (x, y): distance, height and level; empty
    // outside the section or without a picture.
    Q_INVOKABLE QString describePoint(qreal x, qreal y) const;
    qreal fittingHeight() const;

signals:
    void fittingHeightChanged();

protected:
    void draw(QPainter &painter, const CoverageModel &coverage) override;
};
