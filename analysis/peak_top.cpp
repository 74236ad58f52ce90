#include "analysis/peak_top.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "analysis/curve_fit.h"

namespace kurvo {
namespace {

constexpr int kVertexGrid = 2000;
// A fit shows its noise only with samples to spare, two more than the
// cubic needs; a correction for noise larger than this share of the
// height is no small correction, and the fit is left as it is then.
constexpr std::size_t kFewestNoisySamples = 6;
constexpr double kMostRaisedShare = 0.05;

using Matrix4 = std::array<std::array<double, 4>, 4>;

std::optional<Matrix4> inverse(Matrix4 m)
{
    Matrix4 out{};
    for (std::size_t i = 0; i < 4; ++i) out[i][i] = 1;
    for (std::size_t col = 0; col < 4; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < 4; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        if (!(std::abs(m[pivot][col]) > 1e-300)) return std::nullopt;
        std::swap(m[col], m[pivot]);
        std::swap(out[col], out[pivot]);
        const double scale = m[col][col];
        for (std::size_t c = 0; c < 4; ++c) {
            m[col][c] /= scale;
            out[col][c] /= scale;
        }
        for (std::size_t r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double factor = m[r][col];
            for (std::size_t c = 0; c < 4; ++c) {
                m[r][c] -= factor * m[col][c];
                out[r][c] -= factor * out[col][c];
            }
        }
    }
    return out;
}

// How much noise raises the top of the fit on average: the logarithm of a
// noisy current is low by half its relative variance, the exponential of
// a noisy fit high by half the fit's, and the highest point of a noisy
// curve lies above the curve's top by half the variance of its slope over
// its curvature. `u` are the samples' positions, `log_variance` the
// variance of the logarithm of each, `c` the fit, x its top and `above`
// the current above the baseline there.
double raised_by_noise(const std::vector<double>& u, const std::vector<double>& log_variance,
                       const Polynomial& c, double x, double above)
{
    Matrix4 normal{}, spread{};
    for (std::size_t k = 0; k < u.size(); ++k) {
        const std::array<double, 4> row{1, u[k], u[k] * u[k], u[k] * u[k] * u[k]};
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j) {
                normal[i][j] += row[i] * row[j];
                spread[i][j] += row[i] * row[j] * log_variance[k];
            }
    }
    const auto solve = inverse(normal);
    if (!solve) return 0;
    const Matrix4& a = *solve;
    // The fit's response to the logarithm's bias, and its covariance.
    std::array<double, 4> shift{};
    for (std::size_t k = 0; k < u.size(); ++k) {
        const std::array<double, 4> row{1, u[k], u[k] * u[k], u[k] * u[k] * u[k]};
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j) shift[i] -= a[i][j] * row[j] * log_variance[k] / 2;
    }
    Matrix4 covariance{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            for (std::size_t p = 0; p < 4; ++p)
                for (std::size_t q = 0; q < 4; ++q)
                    covariance[i][j] += a[i][p] * spread[p][q] * a[q][j];
    const auto quadratic = [&](const std::array<double, 4>& v) {
        double sum = 0;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j) sum += v[i] * covariance[i][j] * v[j];
        return sum;
    };
    const std::array<double, 4> value{1, x, x * x, x * x * x};
    const double slope = c[1] + 2 * c[2] * x + 3 * c[3] * x * x;
    const double bend = 2 * c[2] + 6 * c[3] * x;
    std::array<double, 4> tilt{0, 1, 2 * x, 3 * x * x};  // of the current, over `above`
    for (std::size_t i = 0; i < 4; ++i) tilt[i] += slope * value[i];
    const double curvature = above * (bend + slope * slope);
    double raised = 0;
    for (std::size_t i = 0; i < 4; ++i) raised += shift[i] * value[i];
    raised = above * (raised + quadratic(value) / 2);
    if (curvature < 0) raised += above * above * quadratic(tilt) / (2 * -curvature);
    return raised;
}

}  // namespace

std::pair<double, double> peak_top(const Trace& t, const TraceBaseline& base, std::size_t from,
                                   std::size_t to, std::size_t at, double noise)
{
    std::size_t top = at;
    for (std::size_t k = from; k <= to; ++k)
        if (t.y[k] > t.y[top]) top = k;
    const std::pair<double, double> highest{t.s[top], t.y[top]};
    const double s0 = t.s[at];
    const double scale = std::max(std::abs(t.s[to] - s0), std::abs(t.s[from] - s0));
    if (!(scale > 0)) return highest;
    std::vector<double> u, y, log_variance;
    for (std::size_t k = from; k <= to; ++k) {
        const double above = t.y[k] - base.at(t.s[k]);
        if (!(above > 0)) return highest;
        u.push_back((t.s[k] - s0) / scale);
        y.push_back(std::log(above));
        log_variance.push_back((noise / above) * (noise / above));
    }
    const auto c = fit_polynomial(u, y, 3);
    if (!c) return highest;
    const auto [low, high] = std::minmax_element(u.begin(), u.end());
    const auto current = [&](double x) {
        return std::exp(evaluate(*c, x)) + base.at(s0 + x * scale);
    };
    std::pair<double, double> best{*low, current(*low)};
    for (int g = 1; g <= kVertexGrid; ++g) {
        const double x = *low + (*high - *low) * g / kVertexGrid;
        const double value = current(x);
        if (value > best.second) best = {x, value};
    }
    if (best.first == *low || best.first == *high) return highest;
    const double top_s = s0 + best.first * scale;
    const double above = best.second - base.at(top_s);
    double raised = 0;
    if (noise > 0 && u.size() >= kFewestNoisySamples)
        raised = raised_by_noise(u, log_variance, *c, best.first, above);
    if (!(std::abs(raised) <= kMostRaisedShare * above)) raised = 0;
    return {top_s, best.second - raised};
}

}  // namespace kurvo
