// The coverage window's three drawings, painted with QPainter from a CoverageModel:
// - DirectivityMapView: level over elevation (-90 to +90 degrees, up is positive) and the 30
//   bands on a logarithmic frequency axis, coloured from 0 to -30 dB, with its colour legend and
//   the polar plot's band marked;
// - PolarPlotView: the vertical polar at the model's polar band, rings every 6 dB to -30 dB;
// - DistancePlotView: the level over distance (1 to 40 m) with a shaded band of +-3 dB around its
//   median.
// The polar and distance plots draw the pinned reference dashed. Each view repaints (update())
// whenever the model's levels, pinned curve or polar band change; painting only reads the levels
// the model already holds.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>

#include <atomic>

class CoverageModel;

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
