# make run: install what is missing, build (Release), play.   make test: install, build (Debug +
# AddressSanitizer + UndefinedBehaviorSanitizer), run every test.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: run test deps build-release build-test bench balance fuzz install clean scenes web serve-web test-web

deps:
	@tools/deps.sh

build-release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DJP_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build-release
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: the game needs a window to play."; \
	  echo "Take a headless screenshot instead, for example:"; \
	  echo "  $(RELEASE_DIR)/src/app/jollyport --headless --screenshot shot.png --at 3"; \
	  echo "or watch it under a virtual display: xvfb-run -s '-screen 0 1080x2340x24' make run"; \
	  exit 1; \
	fi
	@$(RELEASE_DIR)/src/app/jollyport $(ARGS)

build-test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DJP_SANITIZE=ON -DJP_TESTS=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	@cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# make scenes: every generated scene and prefab written anew from tools/scenes/ (make test checks they match).
scenes:
	@python3 tools/scenes/build_all.py

# make install PREFIX=DIR: the release build into DIR (bin/, share/jollyport/, the desktop entry and icons).
PREFIX ?= /usr/local
install: build-release
	@cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DJP_TESTS=OFF -DJP_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# The booths' balance: every shipped booth played by idle, random, decent and screen-only players
# (ARGS="--seeds 5", "--player screen", "--throws").
balance: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DJP_TESTS=OFF -DJP_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS) --target balance
	@build/bench/bench/balance $(ARGS)

# make fuzz SECONDS=N: each fuzz target for N seconds (clang + libFuzzer). New inputs go to a scratch
# corpus under build/fuzz; a crash stops the run and leaves its input there (add it to tests/fuzz/corpus).
SECONDS ?= 30
FUZZ_TARGETS := fuzz_texts fuzz_script fuzz_scene fuzz_import
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJP_TESTS=OFF -DJP_FUZZ=ON >/dev/null
	@cmake --build build/fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/work/$$t build/fuzz/crashes/$$t; \
	  echo "fuzz: $$t for $(SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=0 build/fuzz/tests/fuzz/$$t -max_total_time=$(SECONDS) -rss_limit_mb=4096 \
	    -print_final_stats=0 -artifact_prefix=build/fuzz/crashes/$$t/ \
	    build/fuzz/work/$$t tests/fuzz/corpus/$$t 2>build/fuzz/$$t.log \
	    || { tail -n 40 build/fuzz/$$t.log; echo "fuzz: $$t crashed; its input is in build/fuzz/crashes/$$t/"; exit 1; }; \
	  grep -E '^Done' build/fuzz/$$t.log || true; \
	done

# make web: the game as a web page in build/web (needs tools/deps.sh --web once: emscripten and the
# browser's libraries, built from Debian's sources). make serve-web serves it on 127.0.0.1:8080
# (WEB_HOST=ADDR to let a phone on your network in). make test-web plays it in headless Chromium.
WEB_ENV := NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
# Where the browser's libraries are (tools/web/build_deps.sh builds them there; JP_WEB_DEPS moves them, as
# CI does to keep them between clean clones).
WEB_DEPS ?= $(or $(JP_WEB_DEPS),build/web-deps)
web:
	@test -f $(WEB_DEPS)/prefix/lib/libSDL2.a || { echo "web: run tools/deps.sh --web first (emscripten and the browser's libraries)"; exit 1; }
	@$(WEB_ENV) emcmake cmake -S . -B build/web-build -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DJP_TESTS=OFF \
	  -DJP_WEB_PREFIX=$(abspath $(WEB_DEPS))/prefix >/dev/null
	@$(WEB_ENV) cmake --build build/web-build -j $(JOBS)

serve-web: web
	@python3 tools/web/serve.py --dir build/web --host $(WEB_HOST) --port $(WEB_PORT)

test-web: web build-release
	@python3 tools/web/finish_page.py --testing build/web build/web-testing
	@python3 tools/web/play_test.py --page build/web-testing --shipped build/web --pack build/web-build/pack --desktop $(RELEASE_DIR)/src/app/jollyport

clean:
	rm -rf build
