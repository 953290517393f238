// Fuzz target: the controller under any sequence of parameter changes, then both writers.
//
// The input is a sequence of operations: an operation byte followed by its argument, taken raw
// from the input (a model code as one signed byte or as four bytes, a value as the eight bytes of
// a double, so NaN, both infinities, huge, tiny and negative values and -0.0 all occur). After
// every operation the controller's state is checked. The texts depend on nothing but the state
// the controller exports (the writers keep nothing from one call to the next, and the program's
// buffer is filled with stale bytes before each), so a text can only break where the sequence
// leaves the state: there both texts are written twice, through the controller into the
// program's buffer, and through the writer functions into a buffer of exactly the capacity that
// the input last chose, which a text either fits whole or not at all. A state that a sequence
// passes through is where a shorter input ends.
#include "controller/velarix.h"
#include "core/steering.h"
#include "export/exportfile.h"
#include "export/writers.h"
#include "exportchecks.h"
#include "fuzzinput.h"

#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The program's diagnostic lines are not checked here; formatting them to a terminal would only
// slow the run down. Counted, so that the GLL writer's one line per driver can be checked.
int messageCount = 0;
void countAndDiscard(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++messageCount;
}

enum Operation : std::uint8_t
{
    SmallModelCode, // one signed byte: mostly near the six codes
    AnyModelCode,   // four bytes: any int
    FocalMin,       // eight bytes each: any double
    FocalMax,
    Balance,
    ColumnHeight,
    RecomputeGains,
    CheckParameters,
    WriterCapacity, // four bytes: the capacity of the second buffer, 0 to the program's buffer size
    kOperationCount
};

// Enough for any mix of the operations; longer inputs only repeat what shorter ones reach.
constexpr int kMaxOperations = 24;

const double kGainFloorDb = 20 * std::log10(kGainFloorLinear);

bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

void checkControllerState(const Velarix &controller)
{
    const ArrayModel *model = &controller.model();
    FUZZ_REQUIRE(model >= kArrayModels && model < kArrayModels + kModelCount);
    FUZZ_REQUIRE(controller.gains().size() == static_cast<std::size_t>(model->stepCount));
    for (double gain : controller.gains())
        FUZZ_REQUIRE(!std::isnan(gain) && gain >= kGainFloorDb - 1e-9);

    const double focalMin = controller.focalRangeMin();
    FUZZ_REQUIRE(focalMin >= 0 && focalMin <= 25 && focalMin == std::floor(focalMin));
    const double focalMax = controller.focalRangeMax();
    FUZZ_REQUIRE(focalMax >= 50 && (std::isinf(focalMax) || focalMax == std::floor(focalMax)));
}

// The gains as the CATT-CTA text must state them, one line per step.
std::string expectedGainLines(const Velarix &controller)
{
    std::string lines;
    char line[64];
    for (std::size_t step = 0; step < controller.gains().size(); ++step) {
        std::snprintf(line, sizeof line, "\r\n\tGaindB_Ch%zu = %2.2f", step + 1,
                      controller.gains()[step]);
        lines += line;
    }
    return lines + "\r\n\r\n";
}

// The program's buffer, filled with stale non-text bytes first: the writer must start at the
// first byte and end its text with a NUL well inside the buffer.
std::string_view writeIntoProgramBuffer(Velarix &controller, ExportFormat format)
{
    std::memset(fileContent, 0xa5, sizeof fileContent);
    if (format == ExportFormat::Gll)
        controller.createEaseContentFile(fileContent);
    else
        controller.createCattContentFile(fileContent);
    const std::size_t length = strnlen(fileContent, sizeof fileContent);
    FUZZ_REQUIRE(length < sizeof fileContent);
    return std::string_view(fileContent, length);
}

// A heap block of exactly `capacity` bytes, so that AddressSanitizer sees a single byte past it.
// Kept from one step to the next while the capacity stays: fresh blocks of this size would cost
// more than the writers themselves.
char *exactBuffer(std::size_t capacity)
{
    static std::unique_ptr<char[]> buffer;
    static std::size_t allocated = 0;
    if (!buffer || allocated != capacity) {
        buffer.reset(new char[capacity]);
        allocated = capacity;
    }
    return buffer.get();
}

// The same writer into a buffer of exactly `capacity` bytes: the whole text when it fits, else an
// empty text.
void checkBoundedWriter(const Velarix &controller, ExportFormat format, std::string_view whole,
                        std::size_t capacity)
{
    if (capacity == kFileContentSize)
        return; // the call the controller made just now, with the same arguments
    char *buffer = exactBuffer(capacity);
    std::memset(buffer, 0xa5, capacity);
    const bool fits = fillExportText(controller.exportSubject(), format, buffer, capacity);
    FUZZ_REQUIRE(fits == (whole.size() < capacity));
    if (fits) {
        FUZZ_REQUIRE(std::memcmp(buffer, whole.data(), whole.size()) == 0);
        FUZZ_REQUIRE(buffer[whole.size()] == '\0');
    } else if (capacity > 0) {
        FUZZ_REQUIRE(buffer[0] == '\0');
    }
}

void checkTexts(Velarix &controller, std::size_t capacity)
{
    const ArrayModel &model = controller.model();

    messageCount = 0;
    const std::string gll(writeIntoProgramBuffer(controller, ExportFormat::Gll));
    FUZZ_REQUIRE(isCompleteGll(gll, model));
    FUZZ_REQUIRE(messageCount == model.driverCount); // "File length: " after each driver
    checkBoundedWriter(controller, ExportFormat::Gll, gll, capacity);

    messageCount = 0;
    const std::string catt(writeIntoProgramBuffer(controller, ExportFormat::Catt));
    FUZZ_REQUIRE(isCompleteCatt(catt, model));
    FUZZ_REQUIRE(messageCount == 0);
    FUZZ_REQUIRE(occurrences(catt, expectedGainLines(controller)) == 1);
    checkBoundedWriter(controller, ExportFormat::Catt, catt, capacity);
}

// Applies one operation and checks what it did; false when the input ends inside its argument.
bool applyOperation(Velarix &controller, FuzzInput &input, std::uint8_t operation,
                    std::size_t *capacity)
{
    std::int8_t smallCode = 0;
    std::int32_t code = 0;
    std::uint32_t requestedCapacity = 0;
    double value = 0;
    const ArrayModel *modelBefore = &controller.model();
    switch (operation % kOperationCount) {
    case SmallModelCode:
        if (!input.take(&smallCode))
            return false;
        FUZZ_REQUIRE(controller.updateModel(smallCode) == smallCode);
        code = smallCode;
        break;
    case AnyModelCode:
        if (!input.take(&code))
            return false;
        FUZZ_REQUIRE(controller.updateModel(code) == code);
        break;
    case FocalMin:
        if (!input.take(&value))
            return false;
        FUZZ_REQUIRE(sameValue(controller.updateFocalMin(value), controller.focalRangeMin()));
        break;
    case FocalMax:
        if (!input.take(&value))
            return false;
        FUZZ_REQUIRE(sameValue(controller.updateFocalMax(value), controller.focalRangeMax()));
        break;
    case Balance:
        if (!input.take(&value))
            return false;
        FUZZ_REQUIRE(sameValue(controller.updateSpatialBalance(value), controller.balance()));
        FUZZ_REQUIRE(std::isnan(value) == std::isnan(controller.balance()));
        break;
    case ColumnHeight:
        if (!input.take(&value))
            return false;
        FUZZ_REQUIRE(sameValue(controller.updateColumnHeight(value), controller.height()));
        break;
    case RecomputeGains:
        controller.zuzuRividazeGains();
        break;
    case CheckParameters:
        controller.checkParams();
        break;
    case WriterCapacity:
        if (!input.take(&requestedCapacity))
            return false;
        *capacity = requestedCapacity % (kFileContentSize + 1);
        break;
    }
    // A code outside the catalogue changes nothing; one inside selects its record.
    const bool modelOperation = operation % kOperationCount == SmallModelCode ||
                                operation % kOperationCount == AnyModelCode;
    if (modelOperation)
        FUZZ_REQUIRE(code >= 0 && code < kModelCount ? &controller.model() == &kArrayModels[code]
                                                     : &controller.model() == modelBefore);

    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&countAndDiscard);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    Velarix controller;
    std::size_t capacity = kFileContentSize;
    checkControllerState(controller);

    std::uint8_t operation = 0;
    for (int count = 0; count < kMaxOperations && input.take(&operation); ++count) {
        if (!applyOperation(controller, input, operation, &capacity))
            break;
        checkControllerState(controller);
    }
    checkTexts(controller, capacity);
    return 0;
}
