#pragma once

namespace kurvo {

// The forward peak of a one-step couple with slow electrode kinetics, as a
// share of the reversible peak (Matsuda–Ayabe's K):
//   ip = K(Λ, α) · ip,rev,   Λ = k0 / √(D n F v / RT) = √π · ψ,
// for a sweep from where the solution does not react, with D_O = D_R and
// only the converted species in the bulk. K falls from 1 (Λ large,
// reversible) to 0.4958 √(1 − α) / 0.4463 (Λ small, irreversible);
// α is the transfer coefficient of the reverse reaction, as in ψ.
double quasi_reversible_peak_ratio(double lambda, double alpha);

}  // namespace kurvo
