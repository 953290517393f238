// The CATT-CTA writer.
//
// Each step of the column is one channel: the text declares a gain and a delay variable per
// channel and 24 one-third-octave sensitivity variables, then places a marker element for the
// whole column and one element per driver that refers to its channel's variables. The directivity
// file, the marker file and the per-channel FIR filter files that it names come with the column's
// simulator data; they are not written here.
#include "export/writers.h"

#include "core/units.h"
#include "export/textbuilder.h"

namespace {

constexpr char kHeader[] = "CATT-CTA\r\n"
                           "VERSION = 3\r\n"
                           "TYPE = coherent\r\n";

// Arguments: model name, focal range start and end (percent), balance.
constexpr char kDescriptionFormat[] =
    "DESCRIPTION = \"Velarix model: %s, Focal %1.0f-%1.0f, Bal: %1.2f\"\r\n";

constexpr char kStringsPart[] = "VISUALS = marker\r\n"
                                "BEAMANGLES = 0.0 0.0\r\n"
                                "\r\n"
                                "STRINGS\r\n"
                                "\tlsp = \"Velarix-single.CF2\"\r\n"
                                "END\r\n";

constexpr char kFloatsOpening[] = "\r\nFLOATS\r\n";
constexpr char kEmptyLine[] = "\r\n";
constexpr char kGainFormat[] = "\tGaindB_Ch%d = %2.2f\r\n";
constexpr char kDelayFormat[] = "\tdelay_Ch%d = %2.3f\r\n";

// The sensitivity variables, one per one-third-octave band from 100 Hz to 20 kHz, each name padded
// to six characters before its equals sign. Each of the model's eight band levels serves three
// consecutive bands.
struct Sensitivity
{
    const char *paddedName;
    int eqGainIndex;
};
constexpr Sensitivity kSensitivities[] = {
    {"EQ100 ", 0}, {"EQ125 ", 0}, {"EQ160 ", 0}, {"EQ200 ", 1}, {"EQ250 ", 1}, {"EQ320 ", 1},
    {"EQ400 ", 2}, {"EQ500 ", 2}, {"EQ630 ", 2}, {"EQ800 ", 3}, {"EQ1K  ", 3}, {"EQ1K2 ", 3},
    {"EQ1K6 ", 4}, {"EQ2K  ", 4}, {"EQ2K5 ", 4}, {"EQ3K2 ", 5}, {"EQ4K  ", 5}, {"EQ5K  ", 5},
    {"EQ6K4 ", 6}, {"EQ8K  ", 6}, {"EQ10K ", 6}, {"EQ12K8", 7}, {"EQ16K ", 7}, {"EQ20K ", 7},
};
static_assert(sizeof kSensitivities / sizeof kSensitivities[0] == 3 * kEqBands,
              "three bands per band level");
constexpr char kSensitivityFormat[] = "\t%s= %2.2f\r\n";

constexpr char kFloatsEnd[] = "END\r\n";

// A marker that draws the column as a whole; it radiates nothing (OFF). Its END gets its line end
// from the first driver element. Argument: model name.
constexpr char kMarkerFormat[] = "\r\n"
                                 ";--------------------- Lsp 0          -------------------\r\n"
                                 "ELEMENT\r\n"
                                 "\tDIRECTIVITY = %%lsp%% ; Fake lsp, just for visualization\r\n"
                                 "\tPOS = 0  0  0\r\n"
                                 "\tAIMANGLES = 0 0\r\n"
                                 "\tOFF\r\n"
                                 "\tMRKFILE = \"Velarix_%s.MRK\"\r\n"
                                 "END";

// Arguments: 1-based driver number, channel, x, y, z (m), azimuth, elevation (degrees), channel,
// polarity line, channel, model name, channel.
constexpr char kElementFormat[] =
    "\r\n"
    "\r\n"
    ";--------------------- Lsp %i (chan %i) -------------------\r\n"
    "ELEMENT\r\n"
    "\tDIRECTIVITY = %%lsp%%\r\n"
    "\tPOS = %1.5f %1.5f %1.5f\r\n"
    "\tAIMANGLES = %1.1f %1.1f\r\n"
    "\tNOVISUALS\r\n"
    "\tDELAY = delay_Ch%i\r\n"
    "%s\tWEIGHT  = GaindB_Ch%i\r\n"
    "\tSENSITIVITY =  EQ100 EQ125 EQ160 EQ200 EQ250 EQ320 EQ400 EQ500 EQ630 EQ800 EQ1k EQ1k2 "
    "EQ1k6 EQ2k EQ2k5 EQ3k2 EQ4k EQ5k EQ6k4 EQ8k EQ10k EQ12k8 EQ16k EQ20k\r\n"
    "\tFILTER = FIR_WAV\r\n"
    "\t\tWAVFILE = \"%s_FIR%i.wav\"\r\n"
    "\t\tWAVSCALE = 25000\r\n"
    "\tEND\r\n"
    "END\r\n";

// Neighbouring channels are wired in opposite polarity: every even channel is reversed.
const char *polarityLine(int channel)
{
    return channel % 2 == 0 ? "\tPOLARITYREVERSAL\r\n" : "";
}

// The simulator's elevation is positive below the horizontal, the driver tilt negative there. The
// division by -pi is kept as such: a level driver (tilt 0) is written as -0.0.
double elevationDegrees(double tiltRadians)
{
    return tiltRadians / -kPi * 180.0;
}

} // namespace

bool writeCattArray(const ArrayModel &model, const double *stepGains, double focalMin,
                    double focalMax, double spatialBalance, char *buffer, std::size_t capacity)
{
    TextBuilder text(buffer, capacity);
    text.appendText(kHeader);
    text.append(kDescriptionFormat, model.name, focalMin, focalMax, spatialBalance);
    text.appendText(kStringsPart);

    text.appendText(kFloatsOpening);
    for (int channel = 1; channel <= model.stepCount; ++channel)
        text.append(kGainFormat, channel, stepGains[channel - 1]);
    text.appendText(kEmptyLine);
    for (int channel = 1; channel <= model.stepCount; ++channel)
        text.append(kDelayFormat, channel, model.stepDelays[channel - 1]);
    text.appendText(kEmptyLine);
    for (const Sensitivity &band : kSensitivities)
        text.append(kSensitivityFormat, band.paddedName, model.eqGains[band.eqGainIndex]);
    text.appendText(kFloatsEnd);

    text.append(kMarkerFormat, model.name);

    int channel = 1;
    for (int driver = 0; driver < model.driverCount && text.fits(); ++driver) {
        channel = nextStepNumber(model, channel, driver);
        const DriverEntry &entry = model.drivers[driver];
        text.append(kElementFormat, driver + 1, channel, entry.x, entry.y, entry.z, entry.azimuth,
                    elevationDegrees(entry.tilt), channel, polarityLine(channel), channel,
                    model.name, channel);
    }
    return text.fits();
}
