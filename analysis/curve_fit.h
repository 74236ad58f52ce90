#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kurvo {

// Least-squares straight line: its value y at the mean position x, and
// its slope.
struct Line {
    double x = 0;
    double y = 0;
    double slope = 0;
    double at(double position) const { return y + slope * (position - x); }
};

// Through the samples [from, to] of x and y.
Line fit_line(std::span<const double> x, std::span<const double> y, std::size_t from,
              std::size_t to);

// Sums of samples for a least-squares parabola, added one by one.
class ParabolaSums {
public:
    void add(double x, double y);
    // The fitted curvature (the coefficient of x²) in units of its standard
    // error, for noise of this standard deviation on y; 0 while fewer than
    // four samples are in.
    double bend_significance(double noise) const;

private:
    double n_ = 0, x_ = 0, xx_ = 0, xxx_ = 0, xxxx_ = 0, y_ = 0, xy_ = 0, xxy_ = 0;
};

// Least-squares polynomial c0 + c1 u + c2 u² + c3 u³ of degree 1 to 3
// (the higher coefficients 0); nothing when the normal equations are
// singular. u should lie within [-1, 1].
using Polynomial = std::array<double, 4>;
std::optional<Polynomial> fit_polynomial(std::span<const double> u, std::span<const double> y,
                                         int degree);
double evaluate(const Polynomial& c, double u);

// Mean of each value and its neighbours up to half_width either side
// (fewer at the ends).
std::vector<double> moving_average(std::span<const double> y, std::size_t half_width);

// Standard deviation of the noise on a sequence, from the lower quartile of
// its fourth differences.
double noise_level(std::span<const double> y);

}  // namespace kurvo
