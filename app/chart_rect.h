#pragma once

namespace kurvo {

struct MainWindow;

// The part of the plot the operator sees, in view units: below the
// toolbar, left of the vertical scroll bar and above the horizontal one
// (which sits on the status bar).
struct ChartRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

ChartRect visible_chart(const MainWindow& window);

// View position of volts on X and on the Y channel at the present layout.
double view_x_of_volts(const MainWindow& window, double volts);
double view_y_of_volts(const MainWindow& window, double volts);

}  // namespace kurvo
