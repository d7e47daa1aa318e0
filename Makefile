# make play   build and open the game in a window (SCENE=showcase opens that scene first)
# make test   install what is missing, build the dev preset and run every test
# make demo   play the demo scripts headless and write their traces and screenshots
# make bench  build the release preset and run the benchmarks
JOBS ?= $(shell nproc)

.PHONY: deps play test test-asan demo bench build format

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target sunny-kitchen
	./build/release/sunny-kitchen $(if $(SCENE),--scene "$(SCENE)")

test: build
	ctest --preset dev

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

demo: build
	./scripts/demo.sh build/dev/sunny-kitchen

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	./scripts/bench.sh build/release

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')
