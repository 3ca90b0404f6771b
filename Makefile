# A thin front for the CMake presets. Every goal first installs the packages that it lacks.

JOBS ?= $(shell nproc)
SECONDS = 600
IN = build/demo-in.wav
OUT = build/demo-out.wav
PHONE = build/release/examples/phone/phone.config
RENDER = build/release/bin/zelvo-render
SOURCES = $(shell git ls-files '*.h' '*.c' '*.cpp')

# $(call build,PRESET[,TARGETS]) and $(call test,PRESET)
build = cmake --preset $1 --log-level=WARNING >/dev/null && cmake --build build/$1 -j $(JOBS) $(if $2,--target $2)
test = $(call build,$1) && ctest --preset $1 -j $(JOBS) --progress

.PHONY: build demo test armv7 compare asan tsan fuzz fuzz-replay bench bench-armv7 bench-armv7-profile soak docs format
.PHONY: lint tidy check clean
.NOTPARALLEL:

build:
	@scripts/install-packages
	$(call build,release,ZelvoAPI_SHARED)

demo:
	@scripts/install-packages
	$(call build,release,zelvo-render example_phone)
	$(if $(filter file,$(origin IN)),scripts/make-demo-signal $(IN))
	$(RENDER) --config $(PHONE) --name Speaker "$(IN)" "$(OUT)"

test:
	@scripts/install-packages
	$(call test,release)

armv7:
	@scripts/install-packages armv7
	$(call test,armv7)

# Every configuration of the example phone must sound the same on ARMv7 as it does here.
compare:
	@scripts/install-packages armv7
	$(call build,release,zelvo-render example_phone)
	$(call build,armv7,zelvo-render)
	scripts/compare-renders $(PHONE) $(RENDER) "qemu-arm build/armv7/bin/zelvo-render"

asan tsan:
	@scripts/install-packages
	$(call test,$@)

fuzz: fuzz-replay
	fuzz/run build/fuzz $(SECONDS) $(FUZZERS)

fuzz-replay:
	@scripts/install-packages fuzz
	$(call build,fuzz,fuzzers) && ctest --preset fuzz -j $(JOBS)

bench:
	@scripts/install-packages bench
	$(call build,release,benchmarks)
	@bench/report build/release $(PAGE)

# Instructions instead of times: the same work cross-built, counted under qemu-arm. CASE is a name that
# `qemu-arm build/armv7-bench/bin/bench_count --list` prints.
ARMV7_BENCH = build/armv7-bench
CASE = Speaker
TOP = 25

bench-armv7: armv7-bench-tools
	@JOBS=$(JOBS) bench/report --armv7 $(ARMV7_BENCH) $(PAGE)

bench-armv7-profile: armv7-bench-tools
	@JOBS=$(JOBS) bench/report --armv7 $(ARMV7_BENCH) --profile "$(CASE)" $(TOP)

.PHONY: armv7-bench-tools
armv7-bench-tools:
	@# Also builds zita-convolver with NEON into $(ARMV7_BENCH)/zita-convolver, where the preset links it.
	@scripts/install-packages armv7-bench
	$(call build,armv7-bench,bench_count)
	cc -shared -fPIC -O2 -Wall -Wextra -Werror -o $(ARMV7_BENCH)/qemu-count.so bench/qemu-count.c
	@# SoX's program cannot be installed beside the native one, so its package is unpacked here.
	@[ -x $(ARMV7_BENCH)/sox/usr/bin/sox ] || (mkdir -p $(ARMV7_BENCH)/sox && cd $(ARMV7_BENCH)/sox && \
	    apt-get download -qq sox:armhf && dpkg-deb -x sox_*_armhf.deb .)

soak:
	@scripts/install-packages
	$(call build,release,soak)
	build/release/bin/soak build/release/examples/phone/phone.config

docs:
	@scripts/install-packages
	$(call build,release,zelvo-docs zelvo-render example_phone)
	build/release/bin/zelvo-docs .
	scripts/plot-sweep $(PHONE) $(RENDER) docs/speaker-sweep.svg

format:
	@scripts/install-packages check
	@clang-format -i $(SOURCES)

lint:
	@scripts/install-packages check
	@clang-format --dry-run --Werror $(SOURCES)
	@scripts/check-layers

tidy:
	@scripts/install-packages check
	$(call build,release,zelvo_proto_full zelvo_proto_nanopb)
	JOBS=$(JOBS) scripts/tidy build/release

check: lint tidy demo test asan tsan fuzz-replay armv7 compare

clean:
	rm -rf build/release build/armv7 build/armv7-bench build/asan build/tsan build/fuzz
