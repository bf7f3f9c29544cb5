# The commands of the README. Everything else is CMake.
# `make test` runs the lint, then the default, asan, tsan and fuzz presets in turn.
JOBS ?= $(shell nproc)

.PHONY: all deps test-deps package-deps build lint test demo package clean

all: build

# What each target installs first: see scripts/install-deps.sh.
deps:
	@bash scripts/install-deps.sh build

test-deps:
	@bash scripts/install-deps.sh test

package-deps:
	@bash scripts/install-deps.sh package

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# clang-tidy, under clang, with no finding allowed; see scripts/lint.sh.
lint: test-deps
	JOBS=$(JOBS) bash scripts/lint.sh

test: test-deps lint
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

# Only what the demo runs: the program, which brings the kits and the add-on.
demo: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target moteswarm
	@bash scripts/demo.sh

# The Debian package, checked with lintian; its path is the last line printed.
package: package-deps
	JOBS=$(JOBS) bash scripts/package.sh

clean:
	rm -rf build
