#include "analysis/curve_fit.h"

#include <algorithm>
#include <cmath>

namespace kurvo {

Line fit_line(std::span<const double> x, std::span<const double> y, std::size_t from,
              std::size_t to)
{
    const auto n = static_cast<double>(to - from + 1);
    double mx = 0, my = 0;
    for (std::size_t k = from; k <= to; ++k) {
        mx += x[k];
        my += y[k];
    }
    mx /= n;
    my /= n;
    double sxx = 0, sxy = 0;
    for (std::size_t k = from; k <= to; ++k) {
        sxx += (x[k] - mx) * (x[k] - mx);
        sxy += (x[k] - mx) * (y[k] - my);
    }
    return {mx, my, sxx > 0 ? sxy / sxx : 0.0};
}

void ParabolaSums::add(double x, double y)
{
    n_ += 1;
    x_ += x;
    xx_ += x * x;
    xxx_ += x * x * x;
    xxxx_ += x * x * x * x;
    y_ += y;
    xy_ += x * y;
    xxy_ += x * x * y;
}

double ParabolaSums::bend_significance(double noise) const
{
    if (n_ < 4 || !(noise > 0)) return 0;
    // The normal equations' matrix [[n, x, xx], [x, xx, xxx], [xx, xxx, xxxx]]
    // by Cramer's rule: the curvature and the x² entry of the inverse.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                         double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double det = det3(n_, x_, xx_, x_, xx_, xxx_, xx_, xxx_, xxxx_);
    if (!(std::abs(det) > 0)) return 0;
    const double curvature = det3(n_, x_, y_, x_, xx_, xy_, xx_, xxx_, xxy_) / det;
    const double variance = (n_ * xx_ - x_ * x_) / det;
    if (!(variance > 0)) return 0;
    return std::abs(curvature) / (noise * std::sqrt(variance));
}

std::optional<Polynomial> fit_polynomial(std::span<const double> u, std::span<const double> y,
                                         int degree)
{
    const int n = std::clamp(degree, 1, 3) + 1;
    // The normal equations, solved by elimination with pivoting.
    double m[4][5] = {};
    for (std::size_t k = 0; k < u.size(); ++k) {
        double powers[4];
        powers[0] = 1;
        for (int i = 1; i < n; ++i) powers[i] = powers[i - 1] * u[k];
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) m[r][c] += powers[r] * powers[c];
            m[r][n] += powers[r] * y[k];
        }
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        if (std::abs(m[pivot][col]) < 1e-12) return std::nullopt;
        std::swap(m[col], m[pivot]);
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            const double factor = m[r][col] / m[col][col];
            for (int c = col; c <= n; ++c) m[r][c] -= factor * m[col][c];
        }
    }
    Polynomial coefficients{};
    for (int i = 0; i < n; ++i) coefficients[static_cast<std::size_t>(i)] = m[i][n] / m[i][i];
    return coefficients;
}

double evaluate(const Polynomial& c, double u)
{
    double value = 0;
    for (std::size_t i = c.size(); i-- > 0;) value = value * u + c[i];
    return value;
}

std::vector<double> moving_average(std::span<const double> y, std::size_t half_width)
{
    std::vector<double> out(y.size());
    double sum = 0;
    std::size_t from = 0, to = 0;  // the window [from, to) summed so far
    for (std::size_t k = 0; k < y.size(); ++k) {
        const std::size_t want_from = k >= half_width ? k - half_width : 0;
        const std::size_t want_to = std::min(y.size(), k + half_width + 1);
        for (; to < want_to; ++to) sum += y[to];
        for (; from < want_from; ++from) sum -= y[from];
        out[k] = sum / static_cast<double>(to - from);
    }
    return out;
}

double noise_level(std::span<const double> y)
{
    if (y.size() < 5) return 0;
    // Fourth differences: a smooth curve keeps them near zero even where
    // the samples lie far apart.
    std::vector<double> fourth;
    fourth.reserve(y.size() - 4);
    for (std::size_t k = 2; k + 2 < y.size(); ++k)
        fourth.push_back(std::abs(y[k + 2] - 4 * y[k + 1] + 6 * y[k] - 4 * y[k - 1] + y[k - 2]));
    // The lower quartile, so that the bends of a sparsely sampled curve,
    // which may fill half of it, do not count as noise.
    const auto quartile = fourth.begin() + static_cast<std::ptrdiff_t>(fourth.size() / 4);
    std::nth_element(fourth.begin(), quartile, fourth.end());
    // The lower quartile of |N(0, 70σ²)| is 0.3186 · √70 σ.
    return *quartile / (0.3186 * std::sqrt(70.0));
}

}  // namespace kurvo
