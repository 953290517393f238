// The colours both windows share. The maker's gold is the accent of the Material style and the
// background of the save buttons.
.pragma library

var accent = "#b49345";
// Dark grey of the value fields' frames, of focus outlines and of the column in the coverage
// button's icon.
var frame = "#4c4c4c";
