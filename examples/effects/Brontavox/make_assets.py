"""The example's six-band filter bank."""

import sys

from filter_banks import write_complementary_bank

write_complementary_bank(f"{sys.argv[1]}/Brontavox/SixBands.xml", [500, 1000, 2000, 4000, 8000])
