// The window with the real controller: start state, typed and dragged values, model rows, size.
#include "velarix.h"
#include "windowtests.h"

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv, "test_window", VELARIX_QML_TEST_DIR, &Velarix::declareQML);
}
