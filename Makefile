# make play   build and open the game in a window (SCENE=showcase opens that scene first)
# make test   install what is missing, build the dev preset and run every test
# make demo   play the demo scripts headless and write their traces and screenshots
# make bench  build the release preset and run the benchmarks
# make test-clang  build with clang 14 and run every test
# make fuzz   run every libFuzzer harness for FUZZ_SECONDS (default 60) each, seeded with the shipped files
# make install  build the release preset and install it into PREFIX (default /usr/local)
# make deb    build the release preset and pack it as build/release/sunny-kitchen_*.deb
# make soak   random play from every scene under ASan for SOAK_MINUTES (default 60) simulated minutes each
# make web    build the game for the browser into out/web/ (emscripten; SDL built from Debian's sources)
# make serve-web  serve out/web/ on 127.0.0.1:WEB_PORT (default 8000)
# make test-web   play the page in headless Chromium; screenshots and the frame cost in out/web-test/
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
SOAK_MINUTES ?= 60
PREFIX ?= /usr/local
# The build `make install` installs; the release preset's unless another, already built one is named.
INSTALL_FROM ?=
WEB_PORT ?= 8000

.PHONY: deps play test test-asan test-clang fuzz soak demo bench build format install deb release-game \
	web serve-web test-web

deps:
	./scripts/install-deps.sh

build: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

play: release-game
	./build/release/sunny-kitchen $(if $(SCENE),--scene "$(SCENE)")

release-game: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target sunny-kitchen icons

ifeq ($(INSTALL_FROM),)
install: release-game
	cmake --install build/release --prefix "$(PREFIX)"
else
install:
	cmake --install "$(INSTALL_FROM)" --prefix "$(PREFIX)"
endif

deb: release-game
	cd build/release && cpack -G DEB

test: build
	ctest --preset dev

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

test-clang: deps
	cmake --preset clang >/dev/null
	cmake --build --preset clang -j $(JOBS)
	ctest --preset clang

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

soak: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target sunny-kitchen
	./scripts/soak.sh build/asan/sunny-kitchen $(SOAK_MINUTES)

demo: build
	./scripts/demo.sh build/dev/sunny-kitchen

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	./scripts/bench.sh build/release

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

web:
	JOBS=$(JOBS) ./scripts/build-web.sh

serve-web: web
	node tools/web-test/serve.mjs $(WEB_PORT)

test-web: web
	JOBS=$(JOBS) ./scripts/test-web.sh
