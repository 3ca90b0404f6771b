"""The example's filter banks: five bands, and four more within the lowest of them."""

import sys

from filter_banks import BASS_PATH_RATES, write_complementary_bank

folder = f"{sys.argv[1]}/Brontavox2"
write_complementary_bank(f"{folder}/FiveBands.xml", [500, 1200, 3000, 7000])
write_complementary_bank(f"{folder}/BassBands.xml", [80, 160, 300], BASS_PATH_RATES)
