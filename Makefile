# The two commands that matter: `make run` starts the app, `make test` passes the tests.
# Both install what is missing on a fresh Debian machine first.
BUILD      ?= build
TEST_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
# The build's own makes run as sub-makes: no "Entering/Leaving directory" lines from them.
MAKEFLAGS  += --no-print-directory

.PHONY: run test check bench tour deps build assets clean web web-build

deps:
	@bash tools/deps.sh

# Quiet: one line, and the compiler's output only when the build fails.
build: deps
	@echo "building Wordlark in $(BUILD)/ (log: $(BUILD)/build.log)"
	@mkdir -p $(BUILD)
	@{ cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORDLARK_TESTS=OFF -DWORDLARK_BENCH=OFF && \
	   cmake --build $(BUILD) -j $(JOBS); } >$(BUILD)/build.log 2>&1 || { tail -n 40 $(BUILD)/build.log; exit 1; }

run: build
	@bash tools/run.sh $(BUILD)

# The browser tests play the page: it is built first (build-web/).
test: deps web-build
	@bash tools/deps.sh --test
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DWORDLARK_SANITIZE=ON -DWORDLARK_BENCH=OFF -DWORDLARK_WEB_TESTS=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@bash tools/test.sh $(TEST_BUILD)

# The quick check: the unit, screens and service tests of the test build, without the browsers and
# without building the page.
check: deps
	@bash tools/deps.sh --test
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DWORDLARK_SANITIZE=ON -DWORDLARK_BENCH=OFF -DWORDLARK_WEB_TESTS=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ctest -E '^(web_|RankdPageOverTls$$)' -j $(JOBS) --timeout 300 --output-on-failure

bench: deps
	@bash tools/deps.sh --bench
	@cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DWORDLARK_TESTS=ON >/dev/null
	@cmake --build build-release -j $(JOBS)
	@bash tools/bench.sh build-release

# The web page in build-web/, served on loopback by the ranking service, which prints the address.
web: build web-build
	@bash tools/web/serve.sh $(BUILD) build-web

web-build:
	@bash tools/deps.sh --web
	@JOBS=$(JOBS) bash tools/web/build.sh build-web

tour: build
	@bash tools/tour.sh $(BUILD)

assets:
	@bash tools/assets/build.sh

# Every build tree: the app, the tests, the benchmarks, the page, the service's benchmarks and the fuzzer.
clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-release build-web build-web-obj build-server build-fuzz
