/*
 * Turns one filter description into second-order sections in the caller's coefficient array and
 * returns how many there are. `zdsp_biquad_design` refuses a disabled filter or an unknown type
 * number, then `design_any` picks the Butterworth, plain gain or cookbook route by type. Each
 * route checks the values it reads before it writes, and the finished sections are tested for
 * bounds before their count is returned. Nothing is kept between calls.
 * `zdsp_iir_filter_set_field` only stores values; they are judged at the next design.
 */
#include "zdsp/core/biquad_design.h"

#include "zdsp/core/biquad_cascade.h"
#include "zdsp/core/blob.h"
#include "zdsp/core/filter_bounds.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/truncate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

namespace {

using section = std::array<float, zdsp::k_biquad_coefficients>;

constexpr float k_pi = std::numbers::pi_v<float>;
/// As a fraction of the rate. Closer to one half, float coefficients put poles on the unit circle.
constexpr float k_highest_corner = 0.499f;

// NaN fails the comparison, and infinity fails the second test.
bool is_positive_and_finite(float value) {
    return value > 0.0f && std::isfinite(value);
}

// Holds a corner at 0.499 of the rate: at 48000 Hz, a request for 30000 Hz becomes 23952 Hz.
float below_nyquist(float frequency_hz, float sample_rate) {
    return std::min(frequency_hz, k_highest_corner * sample_rate);
}

// `index` counts sections, not floats, so section 2 starts at float 10.
void write_section(const section& values, float* coefficients, int index = 0) {
    std::ranges::copy(values, coefficients + index * zdsp::k_biquad_coefficients);
}

/// The two terms that every cookbook design is made of.
struct corner {
    float cosine;
    // The sine of the corner's angle over twice q: a higher q gives a smaller alpha and poles
    // nearer the unit circle.
    float alpha;
};

// Needs a rate of at least 1, which both callers check first, because the corner is divided by it.
// With 12000 Hz at 48000 Hz the angle is a quarter turn, so the cosine is 0 and, for a q of 0.5,
// alpha is 1.
corner corner_of(const zdsp_iir_filter_parameters& filter, std::int32_t sample_rate) {
    const auto rate = static_cast<float>(sample_rate);
    const float omega = below_nyquist(filter.fchz, rate) / rate * (2.0f * k_pi);
    return {std::cos(omega), std::sin(omega) / (2.0f * filter.q)};
}

/// `side` is +1 for a low-pass and -1 for its mirror image, the high-pass.
section pass_section(corner at, float side, float gain) {
    const float norm = 1.0f / (1.0f + at.alpha);
    // For a low-pass b1 is norm (1 - cos) and b0 half of it; for a high-pass b1 is -norm (1 +
    // cos), and the second `side` makes b0 positive again. Before `gain`, this passes 0 Hz or half
    // the rate, respectively, at exactly 1.
    const float b1 = norm * side * (1.0f - side * at.cosine);
    const float b0 = 0.5f * side * b1;
    return {b0 * gain, b1 * gain, b0 * gain, 2.0f * at.cosine * norm, -(1.0f - at.alpha) * norm};
}

// `root_gain` is the square root of the linear gain. It multiplies alpha in the numerator and
// divides it in the denominator, so the two together give the full gain at the corner. At 0 dB
// both are equal and the section passes the signal unchanged.
section peak_section(corner at, float root_gain) {
    const float norm = 1.0f / (1.0f + at.alpha / root_gain);
    return {norm * (1.0f + at.alpha * root_gain), -2.0f * at.cosine * norm,
            norm * (1.0f - at.alpha * root_gain), 2.0f * at.cosine * norm,
            -norm * (1.0f - at.alpha / root_gain)};
}

/// `side` is +1 for a low shelf and -1 for a high one.
section shelf_section(corner at, float side, float root_gain) {
    // Flipping the sign of the cosine and of b1 and c1 mirrors the response between 0 Hz and half
    // the rate, which makes a high shelf from the low one. The shelf's end gets `root_gain`
    // squared and the other end 1.
    const float above = root_gain + 1.0f;
    const float below = root_gain - 1.0f;
    const float cosine = side * at.cosine;
    const float slope = 2.0f * std::sqrt(root_gain) * at.alpha;
    const float norm = 1.0f / (above + below * cosine + slope);
    return {norm * root_gain * (above - below * cosine + slope),
            side * norm * 2.0f * root_gain * (below - above * cosine),
            norm * root_gain * (above - below * cosine - slope),
            side * norm * 2.0f * (below + above * cosine), -norm * (above + below * cosine - slope)};
}

/// Every section has the same q, and the first carries the gain: stored tunings depend on both.
std::int32_t design_pass(const zdsp_iir_filter_parameters& filter, float side, std::int32_t sample_rate,
                         float* coefficients) {
    // An order of 5 gives two sections, and one below 2 gives none.
    if (filter.order < 2 || sample_rate < 1)
        return 0;
    const corner at = corner_of(filter, sample_rate);
    // The whole gain sits in one section, hence 20 here where the cookbook's root gain divides by
    // 40. At order 4 and +6 dB the first section is scaled by 1.995 and the second by 1.
    const float gain = std::pow(10.0f, filter.gaindb / 20.0f);
    for (int k = 0; k < filter.order / 2; ++k)
        write_section(pass_section(at, side, k == 0 ? gain : 1.0f), coefficients, k);
    return filter.order / 2;
}

std::int32_t design_cookbook(const zdsp_iir_filter_parameters& filter, std::int32_t sample_rate,
                             float* coefficients) {
    // These fields are read by all the types handled here. The order is left to `design_pass`,
    // since the other types ignore it.
    if (!is_positive_and_finite(filter.fchz) || !is_positive_and_finite(filter.q) ||
        !std::isfinite(filter.gaindb))
        return 0;
    if (filter.type == zdsp_iir_filter_parameters_dtype_lowpass)
        return design_pass(filter, 1.0f, sample_rate, coefficients);
    if (filter.type == zdsp_iir_filter_parameters_dtype_highpass)
        return design_pass(filter, -1.0f, sample_rate, coefficients);
    // Counts the section without writing it; `zdsp_biquad_design` knows this case and does not
    // inspect the array.
    if (sample_rate < 1)
        return 1;

    const corner at = corner_of(filter, sample_rate);
    // Half the gain in dB, because the section formulas apply it twice: +12 dB gives 1.995, whose
    // square is 3.98.
    const float root_gain = std::pow(10.0f, filter.gaindb / 40.0f);
    const float side = filter.type == zdsp_iir_filter_parameters_dtype_lowshelf ? 1.0f : -1.0f;
    write_section(filter.type == zdsp_iir_filter_parameters_dtype_peak ? peak_section(at, root_gain)
                                                                       : shelf_section(at, side, root_gain),
                  coefficients);
    return 1;
}

// A section with b0 alone has no memory and does not depend on the rate, so this type works before
// a rate is known. -20 dB gives a b0 of 0.1.
std::int32_t design_gain(float gain_db, float* coefficients) {
    if (!std::isfinite(gain_db))
        return 0;
    write_section({std::pow(10.0f, gain_db / 20.0f), 0.0f, 0.0f, 0.0f, 0.0f}, coefficients);
    return 1;
}

std::int32_t design_any(const zdsp_iir_filter_parameters& filter, std::int32_t sample_rate,
                        float* coefficients) {
    // The type may be read as an enum here because the caller has already range-checked its
    // number.
    switch (filter.type) {
    case zdsp_iir_filter_parameters_dtype_butterworth_highpass:
    case zdsp_iir_filter_parameters_dtype_butterworth_lowpass:
        return zdsp_butterworth_design(filter.order,
                                       filter.type == zdsp_iir_filter_parameters_dtype_butterworth_highpass,
                                       coefficients, static_cast<float>(sample_rate), filter.fchz);
    case zdsp_iir_filter_parameters_dtype_gain:
        return design_gain(filter.gaindb, coefficients);
    default:
        return design_cookbook(filter, sample_rate, coefficients);
    }
}

/// Sections in the order b0, b1, b2, c1, c2, whose denominator is 1 - c1 z^-1 - c2 z^-2.
bool are_bounded(const float* coefficients, std::int32_t num_sections) {
    for (std::int32_t k = 0; k < num_sections; ++k) {
        const float* values = coefficients + k * zdsp::k_biquad_coefficients;
        // The stored c1 and c2 are negated back to the denominator's own signs, which this test
        // takes.
        if (!zdsp::is_bounded_section(values[0], values[1], values[2], -values[3], -values[4]))
            return false;
    }
    return true;
}

} // namespace

std::int32_t zdsp_biquad_design(const zdsp_iir_filter_parameters* filter, std::int32_t sample_rate,
                                float* coefficients) {
    // The number is compared unsigned, so a negative one turns large and is refused too.
    if (!filter->enabled || zdsp::enum_number(filter->type) >= zdsp_iir_filter_parameters_dtype_count)
        return 0;
    const std::int32_t num_sections = design_any(*filter, sample_rate, coefficients);
    // Below a rate of 1 only the gain type writes its section.
    const bool written = sample_rate >= 1 || filter->type == zdsp_iir_filter_parameters_dtype_gain;
    // Unwritten coefficients still hold whatever the caller had there, so they must be neither
    // judged nor overwritten.
    if (!written || are_bounded(coefficients, num_sections))
        return num_sections;
    // Gains far beyond any tuning's, or a q that leaves no room in float, give sections that are not finite
    // or not stable. They become plain wires, as if nothing had been asked for.
    for (std::int32_t k = 0; k < num_sections; ++k)
        write_section({1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, coefficients, k);
    return 0;
}

std::int32_t zdsp_butterworth_design(std::int32_t order, std::int32_t highpass, float* coefficients,
                                     float sample_rate, float cutoff_hz) {
    if (order < 2 || !is_positive_and_finite(cutoff_hz))
        return 0;
    const std::int32_t num_sections = order / 2;
    // Written as a negation so that a NaN rate stops here too. The count is returned, but nothing
    // is written.
    if (!(sample_rate > 0.0f))
        return num_sections;

    const float twice_rate = 2.0f * sample_rate;
    // The bilinear transform below compresses high frequencies; the tangent bends the cutoff
    // beforehand so that it lands where it was asked. At a quarter of the rate the tangent is 1
    // and the result equals `twice_rate`.
    const float warped_cutoff =
        twice_rate * std::tan(below_nyquist(cutoff_hz, sample_rate) * (2.0f * k_pi) / sample_rate * 0.5f);
    const float side = highpass != 0 ? -1.0f : 1.0f;
    const auto even_order = static_cast<float>(2 * num_sections);
    for (int k = 0; k < num_sections; ++k) {
        // Spreads the poles over the upper left quarter of a circle, one per section; the section
        // implies the conjugate. At order 4 the angles are 112.5 and 157.5 degrees.
        const float angle = (static_cast<float>(2 * k + 1) + even_order) * k_pi / (2.0f * even_order);
        const std::complex<float> analog_pole = std::polar(warped_cutoff, angle);
        // Maps the left half-plane into the unit circle, which keeps the filter stable. For order
        // 2 at a quarter of the rate the pole is 0.414i, so c1 is 0, c2 is -0.172 and the gain is
        // 0.293.
        const std::complex<float> pole = (twice_rate + analog_pole) / (twice_rate - analog_pole);
        const float c1 = 2.0f * pole.real();
        const float c2 = -(pole.real() * pole.real() + pole.imag() * pole.imag());
        // Makes the section's gain 1 at 0 Hz for a low-pass and at half the rate for a high-pass,
        // where the numerator sums to four times `gain`.
        const float gain = (1.0f - side * c1 - c2) / 4.0f;
        write_section({gain, side * 2.0f * gain, gain, c1, c2}, coefficients, k);
    }
    return num_sections;
}

void zdsp_iir_filter_set_field(zdsp_iir_filter_parameters* filter, zdsp_param_address address, float value) {
    if (zdsp_param_address_index(address) != 0)
        return;
    switch (zdsp_param_address_id(address)) {
    case zdsp_iir_filter_parameters_type_tag: {
        // The number need not be one of the enumeration's.
        const auto type = zdsp::truncate_to<std::uint32_t>(value);
        // Copies the bytes, so no out-of-range enum value is formed; the design refuses such a
        // number later.
        std::memcpy(&filter->type, &type, sizeof type);
        break;
    }
    case zdsp_iir_filter_parameters_fchz_tag:
        filter->fchz = value;
        break;
    case zdsp_iir_filter_parameters_gaindb_tag:
        filter->gaindb = value;
        break;
    case zdsp_iir_filter_parameters_q_tag:
        filter->q = value;
        break;
    case zdsp_iir_filter_parameters_order_tag:
        filter->order = zdsp::truncate_to<std::int32_t>(value);
        break;
    case zdsp_iir_filter_parameters_enabled_tag:
        filter->enabled = zdsp::is_on(value);
        break;
    default:
        break;
    }
}
