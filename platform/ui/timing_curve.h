#pragma once

namespace webshell {

// The standard ease-in-ease-out timing of animations, the cubic Bézier curve
// through (0, 0), (0.42, 0), (0.58, 1) and (1, 1): the share of the change
// done at the share of the duration `progress` (both from 0 to 1).
double easeInEaseOut(double progress);

} // namespace webshell
