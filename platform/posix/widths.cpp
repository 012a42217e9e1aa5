/*
 * Looks a character up in two tables of runs, which must be in ascending order for the binary
 * search; the no-column table is asked first, so it wins over the two-column one.
 */
#include "platform/posix/widths.h"

#include "platform/posix/width_table.h"

#include <cstddef>

namespace {

constexpr std::uint32_t run_length_mask = (1u << width_run_length_bits) - 1;

// Binary search: the run that starts last at or before character.
template <std::size_t N>
bool in(const std::uint32_t (&runs)[N], char32_t character)
{
    std::size_t low = 0;
    std::size_t high = N;
    while (low < high) {
        std::size_t const middle = low + (high - low) / 2;
        if ((runs[middle] >> width_run_length_bits) <= character)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return false;
    // The high bits hold the run's first character, the low bits how many follow it, so a run of
    // one stores 0.
    std::uint32_t const run = runs[low - 1];
    return character - (run >> width_run_length_bits) <= (run & run_length_mask);
}

} // namespace

int unicode_columns(char32_t character)
{
    if (in(no_column_runs, character))
        return 0;
    return in(two_column_runs, character) ? 2 : 1;
}
