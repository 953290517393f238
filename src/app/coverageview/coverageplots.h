// The coverage window's three drawings, painted with QPainter from a CoverageModel:
// - DirectivityMapView: level over elevation (-90 to +90 degrees, up is positive) and the 30
//   bands on a logarithmic frequency axis, coloured from 0 to -30 dB, with its colour legend and
//   the polar plot's band marked;
// - PolarPlotView: the vertical polar at the model's polar band, rings every 6 dB to -30 dB;
// - DistancePlotView: the level over distance (1 to 40 m) with a shaded band of +-3 dB around its
//   median, and the audience zone shaded;
// - SideViewPlot: the level over the vertical section in front of the column (0.5 to 40 m, floor
//   to 10 m) at equal scale on both axes, coloured from 0 to -40 dB with its legend, with the
//   column to scale, the floor, the ear height, the audience zone and the pinned state's -6 dB
//   outline.
// The polar and distance plots draw the pinned reference dashed. Each view repaints (update())
// whenever the model's levels, pinned curve or polar band change; painting only reads the levels
// the model already holds.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>

#include <atomic>

class CoverageModel;
class QPainter;

// The drawings themselves, into any rectangle of any painter (a view, a picture, a report page).
void drawDirectivityMap(QPainter &painter, const QRectF &rect, const CoverageModel &coverage);
void drawPolarPlot(QPainter &painter, const QRectF &rect, const CoverageModel &coverage);
void drawDistancePlot(QPainter &painter, const QRectF &rect, const CoverageModel &coverage);
void drawSideView(QPainter &painter, const QRectF &rect, const CoverageModel &coverage);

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
    // Draws the view; called only with a model.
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

public:
    using CoveragePlot::CoveragePlot;

    // What the picture shows at the view's point (x, y): distance, height and level; empty
    // outside the section or without a picture.
    Q_INVOKABLE QString describePoint(qreal x, qreal y) const;

protected:
    void draw(QPainter &painter, const CoverageModel &coverage) override;
};
