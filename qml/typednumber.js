// Reading a number that the user typed, in either notation: a decimal comma or a decimal point.
.pragma library

// French notation first, then English, then whatever leading number JavaScript can read (NaN when
// there is none).
function parse(text) {
    try {
        return Number.fromLocaleString(Qt.locale("fr_FR"), text);
    } catch (notFrench) {
        try {
            return Number.fromLocaleString(Qt.locale("en_EN"), text);
        } catch (notEnglish) {
            return parseFloat(text);
        }
    }
}
