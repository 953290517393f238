// The GLL configuration writer.
//
// The column is one loudspeaker element whose box has one internal filter per driver. Each of them
// is overridden by a filter block that carries the gain and the delay of the driver's step and the
// driver's one-third-octave response as 30 samples. The box type ("key" + model name) and the
// internal filter definition are named by key only: the simulator's own data supplies them.
#include "export/writers.h"

#include "export/textbuilder.h"

namespace {

// Arguments: model name (three times), number of drivers.
constexpr char kHeaderFormat[] =
    "\"GLC\"\r\n"
    "\"Format\", \"GLL Configuration\"\r\n"
    "\"FormatVersion\", \"1.01\"\r\n"
    "\r\n"
    "\"Configuration\"\r\n"
    "\t\"Used System\", \"Velarix %s\", \"key%s\", \"LS\", 2.00, \"Orvane\"\r\n"
    "\t\"Angle\", 0.00\r\n"
    "\t\"Elements\", 1\r\n"
    "\t\t\"Element\"\r\n"
    "\t\t\t\"Box Type\", \"key%s\"\r\n"
    "\t\t\t\"Gain\", 0.00\r\n"
    "\t\t\t\"Input Config\", \"CustomSettings\"\r\n"
    "\t\t\t\t\"Inputs\", 1\r\n"
    "\t\t\t\t\t\"Input\"\r\n"
    "\t\t\t\t\t\t\"Internal Filter\", \"keyFilterDef1\"\r\n"
    "\t\t\t\t\t\t\t\"Override Setting\", \"*Custom settings\"\r\n"
    "\t\t\t\t\t\t\t\t\"Internal Filters To Override\", %i\r\n";

// Arguments: 1-based driver number, step gain (dB), step delay (ms). The block announces the 30
// sample lines that follow it.
constexpr char kOverrideFormat[] =
    "\r\n"
    "\t\t\t\t\t\t\t\t\"Override Internal Filter\", \"S%i\"\r\n"
    "\t\t\t\t\t\t\t\t\t\"GFB\"\r\n"
    "\t\t\t\t\t\t\t\t\t\"Format\", \"General Lspk\"\r\n"
    "\t\t\t\t\t\t\t\t\t\"FormatVersion\", \"1.0\"\r\n"
    "\t\t\t\t\t\t\t\t\t\"Bypass\", \"No\"\r\n"
    "\t\t\t\t\t\t\t\t\t\"Gain\", %2.2f\r\n"
    "\t\t\t\t\t\t\t\t\t\"Delay\", %2.3f\r\n"
    "\t\t\t\t\t\t\t\t\t\"Invert Polarity\", \"No\"\r\n"
    "\r\n"
    "\t\t\t\t\t\t\t\t\t\"Filters\", 1\r\n"
    "\t\t\t\t\t\t\t\t\t\t\"Filter\", \"\", \"\"\r\n"
    "\t\t\t\t\t\t\t\t\t\t\t\"Kind of Filter\", \"1/3rd Spectrum\"\r\n"
    "\t\t\t\t\t\t\t\t\t\t\t\"Bypass\", \"No\"\r\n"
    "\t\t\t\t\t\t\t\t\t\t\t\"Gain\", 0.00\r\n"
    "\t\t\t\t\t\t\t\t\t\t\t\"Delay\", 0.00\r\n"
    "\t\t\t\t\t\t\t\t\t\t\t\"Samples\", \"Log\", \"FR\", 30\r\n";

// A sample line is "<indent>\"Sample\", %i, %2.2f, %2.2f\r\n" with the frequency (Hz), the
// magnitude (dB) and the phase (degrees); the width of 2 never pads a number with two decimals.
// There are 30 per driver, so they are put together piece by piece with TextBuilder's exact
// number appends rather than through printf.
constexpr char kSampleStart[] = "\t\t\t\t\t\t\t\t\t\t\t\t\"Sample\", ";

// The input's external filter block (neutral) closes the configuration.
constexpr char kTrailer[] = "\r\n"
                            "\t\t\t\t\t\t\"External Filter\"\r\n"
                            "\t\t\t\t\t\t\t\"GFB\"\r\n"
                            "\t\t\t\t\t\t\t\"Format\", \"General Lspk\"\r\n"
                            "\t\t\t\t\t\t\t\"FormatVersion\", \"1.0\"\r\n"
                            "\r\n"
                            "\t\t\t\t\t\t\t\"Bypass\", \"No\"\r\n"
                            "\t\t\t\t\t\t\t\"Gain\", 0.00\r\n"
                            "\t\t\t\t\t\t\t\"Delay\", 0.00\r\n"
                            "\t\t\t\t\t\t\t\"Invert Polarity\", \"No\"\r\n"
                            "\r\n"
                            "\t\t\t\t\t\t\t\"Filters\", 0\r\n";

} // namespace

bool writeGllConfiguration(const ArrayModel &model, const double *stepGains, char *buffer,
                           std::size_t capacity, TextLengthObserver onDriverWritten)
{
    TextBuilder text(buffer, capacity);
    text.append(kHeaderFormat, model.name, model.name, model.name, model.driverCount);

    int step = 1;
    for (int driver = 0; driver < model.driverCount && text.fits(); ++driver) {
        step = nextStepNumber(model, step, driver);
        text.append(kOverrideFormat, driver + 1, stepGains[step - 1], model.stepDelays[step - 1]);
        for (const ResponseSample &sample : *model.drivers[driver].response) {
            text.appendText(kSampleStart);
            text.appendInteger(sample.frequency);
            text.appendText(", ");
            text.appendFixed(sample.magnitude, 2);
            text.appendText(", ");
            text.appendFixed(sample.phase, 2);
            text.appendText("\r\n");
        }
        if (text.fits() && onDriverWritten)
            onDriverWritten(text.length());
    }

    text.appendText(kTrailer);
    return text.fits();
}
