#pragma once

namespace kurvo {

// One sample of a voltammogram: electrode potential and current in any
// unit (the file's volts, or amperes).
struct CurvePoint {
    double e = 0;
    double i = 0;
};

}  // namespace kurvo
