/*
 * Compares the number writer that fills a caller's buffer with a slower, string-building
 * reference, byte for byte. Helper functions generate the inputs: converter codes, close
 * neighbours of chosen values and random bit patterns. The tests hand these to one comparison
 * function together with the digit count, 7 for floats and 15 for doubles, and expect zero
 * differences. That function also checks plain_number and watches the length of the written text.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace kurvo {
namespace {

// The plain number text as it was built before the buffer form, with a
// string per step; data files written since must keep every byte of it.
std::string reference_plain_digits(double value, int significant)
{
    // NaN and infinity have to leave here, because their to_chars text has no exponent part and
    // the search for 'e' below would find nothing. Zero leaves here too, which drops the sign of
    // -0.0.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    if (value == 0) return "0";

    // The longest text for fifteen digits is a sign, a digit, a point, fourteen digits and an
    // exponent such as e-324, well within 64 characters.
    std::array<char, 64> buffer{};
    // One digit stands before the point, so significant - 1 places after it give the wanted count.
    // to_chars also does the rounding, so the exponent already includes a carry: 999999999999999.9
    // to 15 digits comes out as 1.00000000000000e+15.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, significant - 1);
    const std::string_view text(buffer.data(),
                                static_cast<std::size_t>(result.ptr - buffer.data()));

    const bool negative = text.front() == '-';
    const std::size_t e_at = text.find('e');
    // Collects the bare digits without sign and point, then drops trailing zeros but keeps at
    // least one digit: 1.250000e-02 leaves "125" and 1.000000e+07 leaves "1".
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e_at - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    int exponent = 0;
    std::string_view exponent_text = text.substr(e_at + 1);
    // from_chars takes a minus sign but not a plus; with the "+" left in, it would fail and the
    // exponent would stay 0.
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    std::string out = negative ? "-" : "";
    // The choice uses the exponent after rounding, so a value just below .001 that rounds up to it
    // is still written in fixed form. For seven digits the fixed range is exponent -3 to 6.
    if (exponent >= -3 && exponent < significant) {
        // Values below one get no zero before the point: .0125 has digits "125" and exponent -2,
        // so one zero follows the point and the result is ".0125".
        if (exponent < 0) {
            out += '.';
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            // The point falls after exponent + 1 digits. 1200 has digits "12" and exponent 3, so
            // two zeros fill it up to four; 123.4568 has exponent 2, so the point follows the
            // third digit.
            const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= integer_digits) {
                out += digits;
                out.append(integer_digits - digits.size(), '0');
            } else {
                out += digits.substr(0, integer_digits);
                out += '.';
                out += digits.substr(integer_digits);
            }
        }
        return out;
    }

    out += digits.front();
    // A single digit stands without a point, which gives "1E+09" and not "1.E+09".
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits: -4 becomes E-04, while 300 keeps its three.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

// Counts the values whose buffer text differs from the reference, and
// reports the first few of them.
template <typename Number>
int differences(const std::vector<Number>& values, int significant)
{
    int wrong = 0;
    for (Number v : values) {
        // Filled, so that a text that runs past its end shows.
        std::array<char, kPlainNumberMax + 8> text{};
        text.fill('#');
        // The length comes from the returned end pointer, so no terminating null is expected in
        // the buffer.
        char* const end = write_plain_number(text.data(), v);
        const std::string written(text.data(), end);
        const std::string expected = reference_plain_digits(v, significant);
        // Both ways to the text have to agree with the reference. The byte right behind the
        // permitted length must still hold its filler, and the spare bytes after it keep a small
        // overrun inside the array, where it can be noticed.
        const bool same = written == expected && plain_number(v) == expected &&
                          written.size() <= kPlainNumberMax &&
                          text[kPlainNumberMax] == '#';
        // The count rises for each mismatch, but only the first five are printed, so a general
        // fault does not flood the output with thousands of lines.
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << "value " << v << ": " << written << " instead of " << expected;
    }
    return wrong;
}

// What a converter of the given resolution and span gives for every one of
// its codes, as single-precision volts.
std::vector<float> converter_values(int bits, double range_v)
{
    std::vector<float> values;
    const int codes = 1 << bits;
    // The middle code is 0 V. With 12 bits and 10 V one step is 20 / 4096 = 0.0048828125 V, so
    // code 2049 gives that value and code 0 gives -10 V. The product is formed in double and
    // narrowed once.
    for (int code = 0; code < codes; ++code)
        values.push_back(static_cast<float>((code - codes / 2) * (2 * range_v / codes)));
    return values;
}

// Expects positive centres and returns 2 * each_side values for each of them: the centre and its
// neighbours towards zero, and the negated centre with its neighbours away from zero. Both sides
// of a switch are covered this way, with opposite signs.
template <typename Number>
std::vector<Number> neighbours(std::initializer_list<Number> centres, int each_side)
{
    std::vector<Number> values;
    for (Number centre : centres) {
        Number down = centre;
        Number up = centre;
        for (int step = 0; step < each_side; ++step) {
            values.push_back(down);
            values.push_back(-up);
            // Stepping stops at the ends by itself: below the smallest subnormal it stays at zero,
            // above the largest finite value it stays at infinity. Centres at these limits
            // therefore test the special texts too.
            down = std::nextafter(down, Number{0});
            up = std::nextafter(up, std::numeric_limits<Number>::infinity());
        }
    }
    return values;
}

// Bits must be as wide as Number, since the copy takes sizeof v bytes from it. Random patterns
// reach all magnitudes about equally, subnormals, infinities and NaNs among them, which evenly
// spread values would hardly do.
template <typename Number, typename Bits>
std::vector<Number> random_bit_patterns(int count)
{
    // The fixed seed makes a failure repeatable, because the standard prescribes the sequence of
    // this generator.
    std::mt19937_64 random(20261220);
    std::vector<Number> values;
    for (int i = 0; i < count; ++i) {
        const auto bits = static_cast<Bits>(random());
        Number v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    return values;
}

TEST(PlainNumberBuffer, EveryCodeOfCommonConvertersGivesTheSameText)
{
    EXPECT_EQ(differences(converter_values(12, 10.0), 7), 0);
    EXPECT_EQ(differences(converter_values(16, 10.0), 7), 0);
    // With a span of 1 V one step is 2 / 65536, about 3.05E-05, so the codes near the middle take
    // the exponent form.
    EXPECT_EQ(differences(converter_values(16, 1.0), 7), 0);
}

TEST(PlainNumberBuffer, SwitchesToTheExponentAtTheSameValues)
{
    const float kFloatMax = std::numeric_limits<float>::max();
    const float kFloatTiny = std::numeric_limits<float>::denorm_min();
    // The centres include both switches of the seven-digit form, .001 and 1e7, as well as the
    // values just below them that round onto the switch.
    EXPECT_EQ(differences(neighbours({0.001f, 0.0009999995f, 1e7f, 9999999.5f, 1e-4f, 1e-10f,
                                      1e-38f, 1e38f, kFloatMax, kFloatTiny, 1.0f},
                                     400),
                          7),
              0);
    EXPECT_EQ(differences(neighbours({0.001, 0.0009999999999999995, 1e15, 999999999999999.9,
                                      1e-100, 1e300, std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::denorm_min(), 1.0},
                                     400),
                          15),
              0);
}

// Floats take their own, integer way from 1e-11 up to 1e7; at each power of
// ten the digits and the exponent turn over, and around the ends of that
// range the general way takes over.
TEST(PlainNumberBuffer, FloatsAroundEveryPowerOfTenGiveTheSameText)
{
    std::vector<float> powers;
    // Exponents -13 to 8 reach two decades below the integer way and one decade beyond its upper
    // end.
    for (int e = -13; e <= 8; ++e) powers.push_back(std::pow(10.0f, static_cast<float>(e)));
    std::vector<float> values;
    for (float p : powers)
        for (float v : neighbours({p, p * 0.99999995f, p * 5.0000005f}, 300)) values.push_back(v);
    EXPECT_EQ(differences(values, 7), 0);
}

TEST(PlainNumberBuffer, TiesSpecialValuesAndArbitraryBitPatternsGiveTheSameText)
{
    // Exact binary fractions whose eighth (or sixteenth) digit is a 5.
    std::vector<float> float_ties;
    for (int k = 1; k < 4096; k += 2) float_ties.push_back(static_cast<float>(k) / 1024);
    for (int k = 1; k < 4096; k += 2) float_ties.push_back(-static_cast<float>(k) / 4096 * 10);
    EXPECT_EQ(differences(float_ties, 7), 0);
    std::vector<double> double_ties;
    // Each odd k leaves exactly one half behind the fifteenth digit, and the digit before it
    // alternates between even and odd: k = 1 gives ...344.5, which goes down, and k = 3 gives
    // ...345.5, which goes up.
    for (int k = 1; k < 4096; k += 2) double_ties.push_back(123456789012344.0 + k / 2.0);
    EXPECT_EQ(differences(double_ties, 15), 0);

    const float f_inf = std::numeric_limits<float>::infinity();
    const double d_inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(differences(std::vector<float>{std::numeric_limits<float>::quiet_NaN(), f_inf,
                                             -f_inf, 0.0f, -0.0f},
                          7),
              0);
    EXPECT_EQ(differences(std::vector<double>{std::numeric_limits<double>::quiet_NaN(), d_inf,
                                              -d_inf, 0.0, -0.0},
                          15),
              0);

    EXPECT_EQ(differences(random_bit_patterns<float, uint32_t>(100000), 7), 0);
    EXPECT_EQ(differences(random_bit_patterns<double, uint64_t>(100000), 15), 0);
}

}  // namespace
}  // namespace kurvo
