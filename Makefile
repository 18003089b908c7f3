# Thin wrapper over CMake. Release programs land in build/bin, the data folder in build/data;
# the sanitizer and fuzzer build used by the tests lives in build/test.
BUILD      ?= build
TESTBUILD  ?= build/test
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 300
# ccache, when present, makes rebuilds and fresh build folders of the same sources quick.
LAUNCHER   := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The Release build holds the programs only: the tests build in $(TESTBUILD) under `make test`.
CMAKE_RELEASE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOX_TESTS=OFF $(LAUNCHER)
CMAKE_TEST    = cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug $(LAUNCHER) \
                -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
                -DQUOX_SANITIZE=ON -DQUOX_FUZZ=ON -DQUOX_WERROR=ON

.PHONY: all deps format build data run run-editor run-tilepaint install package test bench soak fuzz levels-sheet clean

all: build

deps:
	@scripts/install-deps

build: deps
	@[ -x $(BUILD)/bin/quoxel ] || echo "Building quoxel, quoxedit, tilepaint and quoxtool in $(BUILD)/bin and the data folder in $(BUILD)/data: a few minutes the first time, seconds after that."
	@$(CMAKE_RELEASE) -DQUOX_BENCH=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

data: build
	cmake --build $(BUILD) --target data

run: data
	cd $(BUILD)/data && ../bin/quoxel

run-editor: data
	@[ -x $(BUILD)/bin/quoxedit ] || { echo "quoxedit is not built yet"; exit 1; }
	cd $(BUILD)/data && ../bin/quoxedit

run-tilepaint: data
	@[ -x $(BUILD)/bin/tilepaint ] || { echo "tilepaint is not built yet"; exit 1; }
	cd $(BUILD)/data && ../bin/tilepaint

# docs/levels.png, the README's picture of every level, as small as it is stored.
levels-sheet: data
	scripts/levels-sheet $(BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=stage]
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package in build/package.
package: build
	cd $(BUILD) && cpack

test: deps
	@$(CMAKE_TEST) >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
	    ctest --output-on-failure -j $(JOBS)

bench: deps
	@$(CMAKE_RELEASE) -DQUOX_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/*_bench; do [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$b"; "$$b" || exit 1; done

# A million steps over every level with the game's guarantees checked after each (the tests run
# a share of them), on the sanitizer build.
SOAK_STEPS ?= 1000000
soak: deps
	@$(CMAKE_TEST) >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS) --target soak
	$(TESTBUILD)/bin/soak $(SOAK_STEPS)

# Long fuzzing runs: every target for FUZZ_SECONDS, corpora kept under build/test/fuzz-corpus.
fuzz: deps
	@$(CMAKE_TEST) >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS)
	@for f in $(TESTBUILD)/fuzz/fuzz_*; do \
	    n=$$(basename $$f); mkdir -p $(TESTBUILD)/fuzz-corpus/$$n; \
	    echo "== $$n"; \
	    $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 $(TESTBUILD)/fuzz-corpus/$$n tests/fuzz/corpus/$${n#fuzz_} || exit 1; \
	done

# Every C++ source as .clang-format says (clang-format 14); the tests check the same.
format:
	find src tests bench -path tests/fuzz/corpus -prune -o \( -name '*.cpp' -o -name '*.h' \) -print \
	    | xargs clang-format-14 -i

clean:
	rm -rf $(BUILD)
