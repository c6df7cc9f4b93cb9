// How a colour picker shows its rows: red, green and blue, or hue, saturation and value.
#pragma once

enum RGBDisplayStyle { StyleRGB = 0, StyleHSV = 1 };
