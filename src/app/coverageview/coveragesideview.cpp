// CoverageModel's side view. A model or mounting height change needs new coefficients for every
// section point (a large fraction of a second for the largest column): they are computed on a
// worker thread while the window keeps showing the last picture. A focal range or balance change
// only recombines the coefficients held, on the GUI thread, in about a millisecond.
#include "app/coverageview/coveragemodel.h"
#include "app/coverageview/latestworker.h"

#include <cmath>
#include <limits>

void CoverageModel::requestSideView()
{
    const int code = steering.modelCode;
    const double height = mounting;
    if (sectionCoefficients && sectionCoefficientsModel == code &&
        sectionCoefficients->mountingHeight() == height) {
        // Back to the column held (a change undone while the other one was computed).
        sideViewWorker->cancel();
        sectionRequestedModel = -1;
        recombineSideView();
        emit sideViewChanged();
        return;
    }
    if (sideViewWorker->isBusy() && sectionRequestedModel == code &&
        sectionRequestedMounting == height)
        return;
    sectionRequestedModel = code;
    sectionRequestedMounting = height;
    sideViewWorker->submit([this, code, height](const std::atomic<bool> &) {
        auto coefficients = std::make_shared<const SideViewCoefficients>(
            coverageColumn(kArrayModels[code]), height);
        return LatestWorker::Delivery(
            [this, coefficients, code] { sideViewArrived(coefficients, code); });
    });
    emit sideViewChanged();
}

void CoverageModel::sideViewArrived(std::shared_ptr<const SideViewCoefficients> coefficients,
                                    int code)
{
    sectionCoefficients = std::move(coefficients);
    sectionCoefficientsModel = code;
    sectionRequestedModel = -1;
    recombineSideView();
    emit sideViewChanged();
}

void CoverageModel::recombineSideView()
{
    if (!preview || !sectionCoefficients || sectionCoefficientsModel != steering.modelCode ||
        sectionCoefficients->mountingHeight() != mounting)
        return; // the last picture stays until the coefficients of this column arrive
    sectionGains = preview->gains();
    sectionCoefficients->levelsDb(sectionGains, sectionLevels);
    sectionModel = sectionCoefficientsModel;
    sectionMounting = mounting;
}

bool CoverageModel::sideViewCurrent() const
{
    return preview && !sectionLevels.empty() && sectionModel == steering.modelCode &&
           sectionMounting == mounting && sectionGains == preview->gains();
}

bool CoverageModel::sideViewComputing() const
{
    return sideViewWorker->isBusy();
}

double CoverageModel::sideViewLevelAt(double distance, double height) const
{
    const double i = std::round((distance - sectionDistanceMetres(0)) * 10);
    const double j = std::round(height * 10);
    if (sectionLevels.empty() || !(i >= 0 && i < kSectionDistanceCount) ||
        !(j >= 0 && j < kSectionHeightCount))
        return std::numeric_limits<double>::quiet_NaN();
    return sectionLevels[static_cast<std::size_t>(
        sectionPoint(static_cast<int>(i), static_cast<int>(j)))];
}
