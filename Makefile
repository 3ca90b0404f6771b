# A thin front for the CMake presets. Every goal first installs the packages that it lacks.

JOBS ?= $(shell nproc)
SOURCES = $(shell git ls-files '*.h' '*.c' '*.cpp')

# $(call build,PRESET[,TARGETS]) and $(call test,PRESET)
build = cmake --preset $1 --log-level=WARNING >/dev/null && cmake --build build/$1 -j $(JOBS) $(if $2,--target $2)
test = $(call build,$1) && ctest --preset $1 -j $(JOBS) --progress

.PHONY: build test armv7 asan tsan bench docs format format-check tidy check clean
.NOTPARALLEL:

build:
	@scripts/install-packages
	$(call build,release,ZelvoAPI_SHARED)

test:
	@scripts/install-packages
	$(call test,release)

armv7:
	@scripts/install-packages armv7
	$(call test,armv7)

asan tsan:
	@scripts/install-packages
	$(call test,$@)

bench:
	@scripts/install-packages bench
	$(call build,release,benchmarks)
	for program in build/release/bin/bench_*; do $$program || exit; done

docs:
	@scripts/install-packages
	$(call build,release,zelvo-docs)
	build/release/bin/zelvo-docs .

format:
	@scripts/install-packages check
	@clang-format -i $(SOURCES)

format-check:
	@scripts/install-packages check
	@clang-format --dry-run --Werror $(SOURCES)
	@scripts/check-layers

tidy:
	@scripts/install-packages check
	$(call build,release,zelvo_proto_full zelvo_proto_nanopb)
	JOBS=$(JOBS) scripts/tidy build/release

check: format-check test asan tsan armv7

clean:
	rm -rf build/release build/armv7 build/asan build/tsan
