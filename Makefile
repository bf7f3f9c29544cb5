# The commands of the README. Everything else is CMake.
JOBS ?= $(shell nproc)

.PHONY: all deps build test demo package clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Only what the demo runs: the program, which brings the kits and the add-on.
demo: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target moteswarm
	@bash scripts/demo.sh

# The Debian package, checked with lintian; its path is the last line printed.
package: deps
	JOBS=$(JOBS) bash scripts/package.sh

clean:
	rm -rf build
