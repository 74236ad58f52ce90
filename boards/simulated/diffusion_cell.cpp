#include "boards/simulated/diffusion_cell.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kurvo {

namespace {

constexpr double kFaraday = 96485.332;  // C/mol
constexpr double kGas = 8.314462618;    // J/(mol K)

// The first spacing is this share of the distance diffusion covers in one
// step; every further spacing is kGrowth times the one before.
constexpr double kFirstSpacingShare = 0.05;
constexpr double kGrowth = 1.16;
// The grid reaches six diffusion lengths of this time. Beyond it the
// solution counts as bulk, as natural convection keeps it in a real cell.
constexpr double kQuietSeconds = 100.0;
// The interface potential is found to within this. The current then errs by
// about F/RT times it, 4e-9 of itself, far below one code of the finest
// converter (14 bits); a tighter bound often costs one more evaluation.
constexpr double kPotentialTolerance = 1.0e-10;  // V

double at_least(double value, double floor)
{
    return std::isfinite(value) ? std::max(value, floor) : floor;
}

// exp(log_value - shift), where the shift is often log_value itself.
double scaled_exp(double log_value, double shift)
{
    return log_value == shift ? 1.0 : std::exp(log_value - shift);
}

}  // namespace

DiffusionCell::DiffusionCell(const RedoxCouple& couple, double tick_s) : couple_(couple)
{
    couple_.temperature_k = at_least(couple_.temperature_k, 1.0);
    couple_.transfer_coefficient = std::clamp(couple_.transfer_coefficient, 0.0, 1.0);
    couple_.rate_constant_cm_s = at_least(couple_.rate_constant_cm_s, 0.0);
    couple_.diffusion_o_cm2_s = at_least(couple_.diffusion_o_cm2_s, 1.0e-12);
    couple_.diffusion_r_cm2_s = at_least(couple_.diffusion_r_cm2_s, 1.0e-12);
    couple_.double_layer_f = at_least(couple_.double_layer_f, 0.0);
    couple_.resistance_ohm = at_least(couple_.resistance_ohm, 0.0);
    couple_.area_cm2 = at_least(couple_.area_cm2, 0.0);
    f_ = kFaraday / (kGas * couple_.temperature_k);
    log_k0_ = std::log(couple_.rate_constant_cm_s);  // -inf for k0 = 0: no reaction

    const double d_min = std::min(couple_.diffusion_o_cm2_s, couple_.diffusion_r_cm2_s);
    const double d_max = std::max(couple_.diffusion_o_cm2_s, couple_.diffusion_r_cm2_s);
    const double first = kFirstSpacingShare * std::sqrt(d_min * at_least(tick_s, 1.0e-9));
    const double extent = 6.0 * std::sqrt(d_max * kQuietSeconds);

    // Spacings h[j] between node j and j + 1; the last node holds the bulk.
    Column h{};
    double x = 0.0;
    double spacing = first;
    nodes_ = 1;
    while (nodes_ < kMaxNodes && x < extent) {
        h[nodes_ - 1] = spacing;
        x += spacing;
        spacing *= kGrowth;
        ++nodes_;
    }
    surface_flux_factor_ = 2.0 / h[0];
    toward_next_[0] = 2.0 / (h[0] * h[0]);
    for (std::size_t j = 1; j + 1 < nodes_; ++j) {
        const double span = h[j - 1] + h[j];
        toward_previous_[j] = 2.0 / (span * h[j - 1]);
        toward_next_[j] = 2.0 / (span * h[j]);
    }

    for (Species* s : {&o_, &r_}) {
        s->diffusion = s == &o_ ? couple_.diffusion_o_cm2_s : couple_.diffusion_r_cm2_s;
        s->bulk = at_least(s == &o_ ? couple_.bulk_o_mm : couple_.bulk_r_mm, 0.0) * kMmolPerL;
        for (Column& state : s->states) state.fill(s->bulk);
    }
}

std::size_t DiffusionCell::elimination(Species& s, double theta_dt)
{
    for (std::size_t i = 0; i < s.eliminations.size(); ++i) {
        if (s.eliminations[i].theta_dt == theta_dt) return i;
    }
    const std::size_t replaced = 1 - s.used;
    Elimination* slot = &s.eliminations[replaced];
    const double k = theta_dt * s.diffusion;
    const std::size_t last = nodes_ - 1;
    slot->theta_dt = theta_dt;
    slot->f[last] = 0.0;
    for (std::size_t j = last - 1; j >= 1; --j) {
        const double a = k * toward_previous_[j];
        const double b = k * toward_next_[j];
        slot->inverse[j] = 1.0 / (1.0 + a + b - b * slot->f[j + 1]);
        slot->carry[j] = b * slot->inverse[j];
        slot->f[j] = a * slot->inverse[j];
    }
    const double b0 = k * toward_next_[0];
    slot->inverse[0] = 1.0 / (1.0 + b0 - b0 * slot->f[1]);
    slot->carry[0] = b0 * slot->inverse[0];
    for (std::size_t j = 0; j + 1 < last; ++j) slot->carry2[j] = slot->carry[j] * slot->carry[j + 1];
    for (std::size_t j = 2; j <= last; ++j) slot->f2[j] = slot->f[j] * slot->f[j - 1];
    return replaced;
}

void DiffusionCell::eliminate(double theta_dt, bool bdf2)
{
    o_.used = elimination(o_, theta_dt);
    r_.used = elimination(r_, theta_dt);
    const Elimination& eo = o_.eliminations[o_.used];
    const Elimination& er = r_.eliminations[r_.used];
    const std::size_t last = nodes_ - 1;
    const double keep = bdf2 ? 4.0 / 3.0 : 1.0;
    const double drop = bdf2 ? 1.0 / 3.0 : 0.0;
    for (Species* s : {&o_, &r_}) {
        const Elimination& el = s->eliminations[s->used];
        const Column& now = s->now();
        const Column& before = s->before();
        for (std::size_t j = 0; j < last; ++j) {
            s->e[j] = (keep * now[j] - drop * before[j]) * el.inverse[j];
        }
        s->e[last] = s->bulk;
    }
    // e holds each row's right-hand side over its pivot; e[j] += carry[j]
    // e[j+1] then runs from the bulk inwards, both species side by side and
    // two nodes a turn: e[j] follows from e[j+2] and e[j+1] is worked out
    // beside it, so the chain of dependent operations, which bounds the
    // time, is half as long. The running values stay in locals: a reload
    // would lengthen it.
    double next_o = o_.bulk;
    double next_r = r_.bulk;
    const auto two_nodes = [](Species& s, const Elimination& el, double& next, std::size_t j) {
        const double inner = s.e[j - 1];
        s.e[j - 1] = inner + el.carry[j - 1] * next;
        next = (s.e[j - 2] + el.carry[j - 2] * inner) + el.carry2[j - 2] * next;
        s.e[j - 2] = next;
    };
    std::size_t j = last;
    for (; j >= 2; j -= 2) {
        two_nodes(o_, eo, next_o, j);
        two_nodes(r_, er, next_r, j);
    }
    if (j == 1) {
        o_.e[0] += eo.carry[0] * next_o;
        r_.e[0] += er.carry[0] * next_r;
    }
    // The surface row also carries the flux: c0 = p - q * flux.
    o_.p = o_.e[0];
    r_.p = r_.e[0];
    o_.q = theta_dt * surface_flux_factor_ * eo.inverse[0];
    r_.q = theta_dt * surface_flux_factor_ * er.inverse[0];
}

void DiffusionCell::substitute(double flux)
{
    o_.now_slot = 1 - o_.now_slot;
    r_.now_slot = 1 - r_.now_slot;
    const Elimination& eo = o_.eliminations[o_.used];
    const Elimination& er = r_.eliminations[r_.used];
    // Outwards two nodes a turn as in the elimination: c[j + 1] follows
    // from c[j - 1].
    double co = std::max(o_.p - o_.q * flux, 0.0);
    double cr = std::max(r_.p + r_.q * flux, 0.0);
    o_.now()[0] = co;
    r_.now()[0] = cr;
    const auto two_nodes = [](Species& s, const Elimination& el, double& c, std::size_t j) {
        Column& now = s.now();
        now[j] = s.e[j] + el.f[j] * c;
        c = (s.e[j + 1] + el.f[j + 1] * s.e[j]) + el.f2[j + 1] * c;
        now[j + 1] = c;
    };
    std::size_t j = 1;
    for (; j + 1 < nodes_; j += 2) {
        two_nodes(o_, eo, co, j);
        two_nodes(r_, er, cr, j);
    }
    if (j < nodes_) {
        o_.now()[j] = o_.e[j] + eo.f[j] * co;
        r_.now()[j] = r_.e[j] + er.f[j] * cr;
    }
}

DiffusionCell::ScaledRates DiffusionCell::scaled_rates(double e_v) const
{
    // Scaled by exp(-shift).
    const double alpha = couple_.transfer_coefficient;
    const double eta = f_ * (e_v - couple_.formal_potential_v);
    const double log_kf = log_k0_ - alpha * eta;
    const double log_kb = log_k0_ + (1.0 - alpha) * eta;
    const double shift = std::max({0.0, log_kf, log_kb});
    return {scaled_exp(log_kf, shift), scaled_exp(log_kb, shift), scaled_exp(0.0, shift)};
}

double DiffusionCell::reduction_flux(double e_v, double* slope) const
{
    const double alpha = couple_.transfer_coefficient;
    const auto [kf, kb, one] = scaled_rates(e_v);
    const double num = kf * o_.p - kb * r_.p;
    const double den = one + kf * o_.q + kb * r_.q;
    if (slope != nullptr) {
        const double d_num = -alpha * f_ * kf * o_.p - (1.0 - alpha) * f_ * kb * r_.p;
        const double d_den = -alpha * f_ * kf * o_.q + (1.0 - alpha) * f_ * kb * r_.q;
        *slope = (d_num * den - num * d_den) / (den * den);
    }
    return num / den;
}

DiffusionCell::Interface DiffusionCell::interface_potential(double guess_v, double applied_v,
                                                            double charging_base_v,
                                                            double theta_dt)
{
    const double r = couple_.resistance_ohm;
    const double area_f = kFaraday * couple_.area_cm2;
    const double c = couple_.double_layer_f / theta_dt;
    if (r == 0.0) return {applied_v, reduction_flux(applied_v, nullptr)};
    // Cell current through the interface at potential e, oxidation positive,
    // and its slope; both rise with e, so g(e) = E - e - R i(e) has one root
    // and falls at least as fast as e rises: from any e the root lies
    // between e and e + g(e). The flux at the potential evaluated last is
    // kept: the search mostly ends on it.
    double evaluated_v = 0.0;
    double evaluated_flux = 0.0;
    const auto current = [&](double e, double* slope) {
        double flux_slope = 0.0;
        evaluated_v = e;
        evaluated_flux = reduction_flux(e, &flux_slope);
        *slope = -area_f * flux_slope + c;
        return -area_f * evaluated_flux + c * (e - charging_base_v);
    };
    double slope = 0.0;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
    double e = guess_v;
    for (int iteration = 0; iteration < 60 && hi - lo > kPotentialTolerance; ++iteration) {
        const double g = applied_v - e - r * current(e, &slope);
        if (std::abs(g) < kPotentialTolerance) break;
        if (g > 0.0) {
            lo = e;
            hi = std::min(hi, e + g);
        } else {
            hi = e;
            lo = std::max(lo, e + g);
        }
        const double newton = e + g / (1.0 + r * slope);
        e = newton >= lo && newton <= hi ? newton : 0.5 * (lo + hi);
    }
    return {e, e == evaluated_v ? evaluated_flux : reduction_flux(e, nullptr)};
}

double DiffusionCell::advance(double start_v, double end_v, double dt_s)
{
    if (!(dt_s > 0.0)) return faradaic_a_;
    if (last_dt_ == 0.0) {
        interface_v_ = start_v;
        interface_before_v_ = start_v;
    }
    // BDF2 needs two earlier states a whole step of this length apart;
    // anything else starts over with a backward Euler step.
    const bool bdf2 = has_before_ && dt_s == last_dt_;
    const double theta_dt = bdf2 ? dt_s * 2.0 / 3.0 : dt_s;
    eliminate(theta_dt, bdf2);

    const double charging_base =
        bdf2 ? (4.0 * interface_v_ - interface_before_v_) / 3.0 : interface_v_;
    // The search starts from the drop in the solution of the step before.
    const auto [e, flux] =
        interface_potential(interface_v_ + (end_v - start_v), end_v, charging_base, theta_dt);
    substitute(flux);

    const double faradaic = -kFaraday * couple_.area_cm2 * flux;
    // Faradaic charge by the trapezoid rule; the double layer's charge is
    // exact for its change of potential over the step.
    const double mean = 0.5 * (faradaic_a_ + faradaic) +
                        couple_.double_layer_f * (e - interface_v_) / dt_s;
    faradaic_a_ = faradaic;
    interface_before_v_ = interface_v_;
    interface_v_ = e;
    has_before_ = last_dt_ != 0.0;
    last_dt_ = dt_s;
    return mean;
}

std::complex<double> DiffusionCell::admittance(double omega) const
{
    // Charge transfer conductance and Warburg term of the linearised
    // Butler-Volmer law at the present surface state, scaled as above.
    const double alpha = couple_.transfer_coefficient;
    const auto [kf, kb, one] = scaled_rates(interface_v_);
    const double conductance = kFaraday * couple_.area_cm2 * f_ *
                               (alpha * kf * o_.now()[0] + (1.0 - alpha) * kb * r_.now()[0]);
    const std::complex<double> root = std::sqrt(std::complex<double>(0.0, std::max(omega, 0.0)));
    std::complex<double> faradaic = 0.0;
    const std::complex<double> den =
        one + (kf / std::sqrt(o_.diffusion) + kb / std::sqrt(r_.diffusion)) / root;
    if (std::abs(den) > 0.0 && std::isfinite(std::abs(den))) faradaic = conductance / den;
    const std::complex<double> interface =
        std::complex<double>(0.0, omega * couple_.double_layer_f) + faradaic;
    if (std::abs(interface) == 0.0) return 0.0;
    return 1.0 / (couple_.resistance_ohm + 1.0 / interface);
}

}  // namespace kurvo
