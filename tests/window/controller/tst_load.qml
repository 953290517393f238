// The window under a long run of changes: 1,000 changes of the range handles and the balance
// slider and 100 model changes, made the ways a user makes them (mouse drags, arrow keys, typed
// values, rows chosen from the list or by key) and the way the window's own handlers assign them,
// with values that the controller adjusts and appended rows that it ignores. After every change
// the controls show what the controller accepted, the log holds exactly the lines of that change,
// and the controller holds the expected state; at the end that state equals a new controller's
// after the same calls.
import QtQuick 2.7
import QtTest 1.2
import VelarixTesting 1.0
import "../shared"

WindowTestCase {
    name: "WindowUnderLoad"

    readonly property int sliderChanges: 1000
    readonly property int modelChanges: 100

    // ---- The controller's rules, as the user of the window meets them ----

    // Halves rounded away from zero.
    function roundedHalfAway(x) {
        return x < 0 ? -Math.round(-x) : Math.round(x);
    }

    function acceptedFocalMin(value) {
        return value >= 0 && value <= 25 ? roundedHalfAway(value) : 25;
    }

    function acceptedFocalMax(value) {
        return value >= 50 ? roundedHalfAway(value) : 50;
    }

    // A balance that rounds to zero is +0 (adding 0 turns -0 into +0).
    function acceptedBalance(value) {
        return roundedHalfAway(value * 100) / 100 + 0;
    }

    // A double as the diagnostic lines print it: like C's %g with six significant digits, the
    // sign of a negative zero included.
    function printed(x) {
        if (x === 0)
            return 1 / x < 0 ? "-0" : "0";
        var exponential = x.toExponential(5).split("e");
        var exponent = Number(exponential[1]);
        function withoutTrailingZeros(digits) {
            return digits.indexOf(".") === -1 ? digits
                                              : digits.replace(/0+$/, "").replace(/\.$/, "");
        }
        if (exponent < -4 || exponent >= 6) {
            var magnitude = Math.abs(exponent);
            return withoutTrailingZeros(exponential[0]) + "e" + (exponent < 0 ? "-" : "+")
                    + (magnitude < 10 ? "0" : "") + magnitude;
        }
        return withoutTrailingZeros(x.toFixed(5 - exponent));
    }

    // The lines of one operation for the controller state `s` (model, steps, columnSize, height,
    // focalMin, focalMax, balance).
    function gainsLine(s) {
        return ControllerReference.stepGains(s.steps, s.focalMin, s.focalMax, s.balance)
                .map(printed).join(" ");
    }

    function parameterLines(s) {
        return ["Model name:  " + s.model,
                "Number of steps:  " + s.steps,
                "Column size:  " + printed(s.columnSize),
                "Column height:  " + printed(s.height),
                "Focal min:  " + printed(s.focalMin),
                "Focal max:  " + printed(s.focalMax),
                "Spatial balance:  " + printed(s.balance)];
    }

    // A parameter change: the gains, the new value, the seven parameters.
    function parameterChangeLines(operation, value, s) {
        return [gainsLine(s), operation + " changed to : " + printed(value)]
                .concat(parameterLines(s));
    }

    // A model change: the model, the seven parameters, the gains.
    function modelChangeLines(code, s) {
        return ["Model changed to  " + s.model + "  (code " + code + " )"]
                .concat(parameterLines(s), [gainsLine(s)]);
    }

    // ---- The run ----

    // Pseudo-random numbers in [0, 1) from a fixed seed (mulberry32), so that a failure repeats.
    function numberSource(seed) {
        var state = seed | 0;
        return function () {
            state = (state + 0x6D2B79F5) | 0;
            var t = Math.imul(state ^ (state >>> 15), state | 1);
            t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
            return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
        };
    }

    // A value that the `pick` function draws anew until `differs` accepts it.
    function drawUntil(pick, differs) {
        for (var attempt = 0; attempt < 1000; ++attempt) {
            var value = pick();
            if (differs(value))
                return value;
        }
        fail("no differing value drawn");
    }

    // Types a name that matches no row into the model combo box and confirms it until it is
    // appended: the first Return may only leave no row current.
    function appendRow(name) {
        var combo = control("columnModelSelection");
        var count = combo.count;
        typeInto(combo.contentItem, name);
        for (var presses = 0; presses < 2 && combo.count === count; ++presses)
            keyClick(Qt.Key_Return);
        compare(combo.count, count + 1, "the row " + name + " was not appended");
        compare(combo.textAt(count), name);
        compare(combo.currentIndex, count);
    }

    // One change of a range handle. Returns how many operations the controller logs: 2 when the
    // window writes an adjusted value back (which the controller then sees once more), 0 when a
    // drag leaves the count open.
    function changeRangeHandle(run, isFirst) {
        var slider = run.range;
        var node = isFirst ? slider.first : slider.second;
        var key = isFirst ? "focalMin" : "focalMax";
        var accept = isFirst ? acceptedFocalMin : acceptedFocalMax;
        var operation = isFirst ? "updateFocalMin" : "updateFocalMax";
        var current = run.state[key];
        var bounded = function (value) {
            var inSlider = Math.min(Math.max(value, 0), 100);
            return isFirst ? Math.min(inSlider, run.state.focalMax)
                           : Math.max(inSlider, run.state.focalMin);
        };
        var differs = function (value) { return bounded(value) !== current; };
        var requested;
        var way = run.random();

        if (way < 0.1) {
            // A mouse drag at least 10 % away: the handle passes values on its way, and each
            // reaches the controller.
            var position = drawUntil(run.random, function (p) {
                return Math.abs(p * 100 - current) >= 10;
            });
            run.description = "dragging " + key + " to " + position.toFixed(3);
            dragHandle(slider, node.handle, position);
            var landed = node.value;
            verify(accept(landed) === landed, run.description + ": rests on " + landed);
            run.calls.push({ operation: operation, argument: landed });
            run.state[key] = landed;
            return 0;
        }
        if (way < 0.35) {
            // An arrow key on the focused handle: one step of 10.
            var step = current + 10 <= 100 && bounded(current + 10) !== current
                    && (run.random() < 0.5 || bounded(current - 10) === current) ? 10 : -10;
            run.description = (step > 0 ? "Right" : "Left") + " on " + key + " at " + current;
            node.handle.forceActiveFocus();
            verify(node.handle.activeFocus, run.description + ": the handle has no focus");
            keyClick(step > 0 ? Qt.Key_Right : Qt.Key_Left);
            requested = bounded(current + step);
        } else if (way < 0.5) {
            // Typed into the field, which takes the integer part.
            var typed = drawUntil(function () {
                var number = Math.round((run.random() * 65 - 5) * 10) / 10;
                var text = String(number);
                return run.random() < 0.5 ? text.replace(".", ",") : text;
            }, function (text) { return differs(parseInt(text)); });
            run.description = "typing " + typed + " into " + key;
            typeAndConfirm(control(key), typed);
            // Leaving the field finishes the edit once more, with the value it now shows.
            control(key).focus = false;
            requested = bounded(parseInt(typed));
        } else {
            // Assigned to the handle, as the window's field handlers assign.
            var value = drawUntil(function () {
                return run.random() < 0.5
                        ? (isFirst ? 0 : 40) + Math.round(run.random() * 600) / 20
                        : Math.round((run.random() * 110 - 5) * 10) / 10;
            }, differs);
            run.description = "assigning " + value + " to " + key;
            node.value = value;
            requested = bounded(value);
        }

        var accepted = accept(requested);
        run.calls.push({ operation: operation, argument: requested });
        if (accepted !== requested) {
            run.calls.push({ operation: operation, argument: accepted });
            ++run.adjusted;
        }
        run.state[key] = accepted;
        return accepted !== requested ? 2 : 1;
    }

    // One change of the balance slider, which keeps its unrounded value; the controller rounds.
    function changeBalance(run) {
        var slider = run.balanceSlider;
        var current = slider.value;
        var bounded = function (value) { return Math.min(Math.max(value, -1), 1); };
        var differs = function (value) { return bounded(value) !== current; };
        var requested;
        var way = run.random();

        if (way < 0.1) {
            var position = drawUntil(run.random, function (p) {
                return Math.abs(p * 2 - 1 - current) >= 0.1;
            });
            run.description = "dragging the balance to " + position.toFixed(3);
            dragHandle(slider, slider.handle, position);
            requested = slider.value;
            run.calls.push({ operation: "updateSpatialBalance", argument: requested });
            run.state.balance = acceptedBalance(requested);
            run.sliderBalance = requested;
            return 0;
        }
        if (way < 0.35) {
            var step = current + 0.01 <= 1 && (run.random() < 0.5 || current - 0.01 < -1)
                    ? 0.01 : -0.01;
            run.description = (step > 0 ? "Right" : "Left") + " on the balance at " + current;
            slider.forceActiveFocus();
            verify(slider.activeFocus, run.description + ": the slider has no focus");
            keyClick(step > 0 ? Qt.Key_Right : Qt.Key_Left);
            requested = bounded(current + step);
        } else {
            // Thousandths, a few beyond the slider's ends, and exact halves of a hundredth (where
            // the rounding direction shows).
            var value = drawUntil(function () {
                if (run.random() < 0.1)
                    return [-0.875, -0.625, -0.375, -0.125, 0.125, 0.375, 0.625, 0.875][
                            Math.floor(run.random() * 8)];
                return Math.round((run.random() * 2.4 - 1.2) * 1000) / 1000;
            }, differs);
            requested = bounded(value);
            if (way < 0.5) {
                var typed = run.random() < 0.5 ? String(value).replace(".", ",") : String(value);
                run.description = "typing " + typed + " into balanceVal";
                var field = control("balanceVal");
                typeAndConfirm(field, typed);
                compare(field.text, String(acceptedBalance(requested)), run.description);
                // Leaving the field finishes the edit once more, with the value it now shows:
                // the slider then holds the value the controller accepted.
                field.focus = false;
                return balanceRequested(run, [requested, acceptedBalance(requested)]);
            }
            run.description = "assigning " + value + " to the balance";
            slider.value = value;
        }
        return balanceRequested(run, [requested]);
    }

    // The balance slider took the values `requested` in turn, each a change that reached the
    // controller. Returns how many operations the controller logs.
    function balanceRequested(run, requested) {
        var operations = 0;
        requested.forEach(function (value) {
            if (operations > 0 && value === run.sliderBalance)
                return; // no change
            run.calls.push({ operation: "updateSpatialBalance", argument: value });
            run.state.balance = acceptedBalance(value);
            if (run.state.balance !== value)
                ++run.adjusted;
            run.sliderBalance = value;
            ++operations;
        });
        return operations;
    }

    // One model change: a row chosen from the list with the mouse (every tenth) or the next row
    // by key. Returns whether the controller takes the row's index as a model code.
    function changeModel(run) {
        var combo = run.combo;
        var from = combo.currentIndex;
        var row;
        if (run.modelChangesMade % 10 === 0) {
            row = drawUntil(function () { return Math.floor(run.random() * combo.count); },
                            function (r) { return r !== from; });
            run.description = "choosing row " + row + " from the list";
            chooseModelRow(row);
        } else {
            var down = from === 0 || (from < combo.count - 1 && run.random() < 0.5);
            row = down ? from + 1 : from - 1;
            run.description = (down ? "Down" : "Up") + " on the model row " + from;
            combo.contentItem.forceActiveFocus();
            keyClick(down ? Qt.Key_Down : Qt.Key_Up);
        }
        ++run.modelChangesMade;
        compare(combo.currentIndex, row, run.description);
        run.calls.push({ operation: "updateModel", argument: row });
        var model = ControllerReference.model(row);
        if (model.name === undefined) {
            ++run.ignoredModelChanges;
            return false;
        }
        run.code = row;
        run.state.model = model.name;
        run.state.steps = model.stepCount;
        run.state.columnSize = model.columnSize;
        return true;
    }

    // The controls show the accepted values and the controller holds the expected state.
    function verifyShownAndHeld(run) {
        var s = run.state;
        var what = run.description;
        verify(run.range.first.value === s.focalMin,
               what + ": first handle at " + run.range.first.value + ", accepted " + s.focalMin);
        verify(run.range.second.value === s.focalMax,
               what + ": second handle at " + run.range.second.value + ", accepted " + s.focalMax);
        verify(run.balanceSlider.value === run.sliderBalance, what + ": balance slider at "
               + run.balanceSlider.value + ", expected " + run.sliderBalance);
        compare(control("focalMin").text, String(s.focalMin), what + ": focalMin");
        compare(control("focalMax").text, String(s.focalMax), what + ": focalMax");
        compare(control("balanceVal").text, String(s.balance), what + ": balanceVal");

        var held = ControllerReference.stateOf(run.velarix);
        var gains = ControllerReference.stepGains(s.steps, s.focalMin, s.focalMax, s.balance);
        verify(held.model === s.model && held.focalMin === s.focalMin
               && held.focalMax === s.focalMax && held.balance === s.balance
               && held.height === s.height,
               what + ": the controller holds " + JSON.stringify(held) + ", expected "
               + JSON.stringify(s));
        verify(held.gains.length === gains.length && held.gains.every(function (g, i) {
            return g === gains[i];
        }), what + ": gains " + JSON.stringify(held.gains) + ", expected " + JSON.stringify(gains));
    }

    // The log holds exactly `operations` copies of `lines`; with 0, one or more operations of the
    // same kind whose last one logged `lines`. Keeps the last gains line logged (the line at
    // `gainsAt` of an operation).
    function verifyLogged(run, lines, operations, gainsAt) {
        var logged = DiagnosticLog.take();
        var what = run.description;
        if (logged.length >= lines.length)
            run.lastLoggedGains = logged[logged.length - lines.length + gainsAt];
        if (operations > 0) {
            var expected = [];
            for (var i = 0; i < operations; ++i)
                expected = expected.concat(lines);
            compare(logged, expected, what);
            return;
        }
        verify(logged.length >= lines.length && logged.length % lines.length === 0,
               what + ": " + logged.length + " lines");
        compare(logged.slice(logged.length - lines.length), lines, what);
        for (var start = 0; start < logged.length; start += lines.length) {
            var gains = logged[start].split(" ");
            compare(gains.length, run.state.steps, what + ": gains in " + logged[start]);
            verify(gains.every(function (g) { return isFinite(Number(g)); }),
                   what + ": " + logged[start]);
            compare(logged[start + 1].split(" : ")[0], lines[1].split(" : ")[0], what);
            compare(logged.slice(start + 2, start + 6), lines.slice(2, 6), what);
        }
    }

    function test_longRunStaysConsistent() {
        var run = {
            random: numberSource(20261205),
            range: control("columnRangeSlider"),
            balanceSlider: control("columnBalanceSlider"),
            combo: control("columnModelSelection"),
            velarix: control("velarix"),
            calls: [],
            description: "",
            adjusted: 0,
            ignoredModelChanges: 0,
            modelChangesMade: 0,
            lastLoggedGains: null,
        };
        // Two rows beyond the catalogue, typed in as a user appends them.
        appendRow("KR999X");
        appendRow("KR000Z");

        // The start: the default model, and whatever height the controller heard of while the
        // window was created.
        startLines.forEach(function (line) {
            var prefix = "columnHeight changed to : ";
            if (line.indexOf(prefix) === 0)
                run.calls.push({ operation: "updateColumnHeight",
                                 argument: Number(line.substring(prefix.length)) });
        });
        var start = ControllerReference.stateOf(run.velarix);
        var model = ControllerReference.model(1);
        compare(start.model, model.name);
        run.state = { model: model.name, steps: model.stepCount, columnSize: model.columnSize,
                      height: start.height, focalMin: 0, focalMax: 100, balance: 0 };
        run.sliderBalance = 0;
        run.code = 1;
        verifyShownAndHeld(run);
        DiagnosticLog.take();

        var sliderChangesMade = 0;
        for (var change = 0; change < sliderChanges + modelChanges; ++change) {
            if (change % 11 === 10) {
                if (changeModel(run)) {
                    verifyLogged(run, modelChangeLines(run.code, run.state), 1, 8);
                } else {
                    compare(DiagnosticLog.take(), [], run.description + ": the row is ignored");
                }
            } else {
                var which = Math.floor(run.random() * 3);
                var operations = which < 2 ? changeRangeHandle(run, which === 0)
                                           : changeBalance(run);
                var key = ["focalMin", "focalMax", "spatialBalance"][which];
                var value = which < 2 ? run.state[key] : run.state.balance;
                verifyLogged(run, parameterChangeLines(key, value, run.state), operations, 0);
                ++sliderChangesMade;
            }
            verifyShownAndHeld(run);
        }
        compare(sliderChangesMade, sliderChanges);
        compare(run.modelChangesMade, modelChanges);
        // The run met what it is meant to meet.
        verify(run.adjusted >= 100, "values the controller adjusted: " + run.adjusted);
        verify(run.ignoredModelChanges >= 10, "appended rows chosen: " + run.ignoredModelChanges);
        verify(modelChanges - run.ignoredModelChanges >= 30,
               "catalogue rows chosen: " + (modelChanges - run.ignoredModelChanges));

        // A new controller after the same calls holds the same state, with the same gains as the
        // last gains line of the window's controller.
        var replayed = ControllerReference.replay(run.calls);
        DiagnosticLog.take();
        var held = ControllerReference.stateOf(run.velarix);
        compare(JSON.stringify(held), JSON.stringify(replayed));
        compare(replayed.gains.map(printed).join(" "), run.lastLoggedGains);
    }
}
