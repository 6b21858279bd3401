# The two set-up commands are `make run` and `make test`; both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build/release
TEST_DIR := build/test
TSAN_DIR := build/tsan
FUZZ_DIR := build/fuzz
# make fuzz: seconds each libFuzzer target runs (fourteen targets: 100 s is a 23-minute
# run; CI gives each 4 s).
FUZZ_SECONDS ?= 100
CMAKE_FLAGS := -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# Where `make install` puts the game; DESTDIR (for staging) is honoured as well.
PREFIX ?= /usr/local

.PHONY: run test tsan build install package bench fuzz deps clean format format-check

deps:
	@bash scripts/install-deps

$(RELEASE_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCARROM_TESTS=OFF $(CMAKE_FLAGS)

build: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target carrom carrom_icons

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

# A .deb of the release build in build/release/.
package: build
	cd $(RELEASE_DIR) && cpack -G DEB

run: build
	./$(RELEASE_DIR)/carrom $(ARGS)

$(TEST_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCARROM_SANITIZE=ON -DCARROM_WERROR=ON -DCARROM_BENCH=OFF $(CMAKE_FLAGS)

test: deps $(TEST_DIR)/CMakeCache.txt
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The tests of everything that runs on more than one thread (the advert network,
# analytics, the main-thread queue, the broker connection and online matches)
# under ThreadSanitizer.
TSAN_TESTS := ^(MainThreadQueueTest|HouseAdNetworkTest|AdNetworkAManagerTest|AdNetworkBManagerTest|AdThreadsTest|AdsManagerTest|AnalyticsManagerTest|LocalAnalyticsTest|EventLogTest|WebClientTest|IMGLoaderTest|NetworkCheckTest|MqttClientTest|OnlineSessionTest|MatchLinkTest|OnlinePanelTest|OnlineMatchTest|ResumeOfferTest)\.

$(TSAN_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCARROM_TSAN=ON -DCARROM_WERROR=ON -DCARROM_BENCH=OFF $(CMAKE_FLAGS)

tsan: deps $(TSAN_DIR)/CMakeCache.txt
	cmake --build $(TSAN_DIR) -j $(JOBS) --target carrom_tests
	cd $(TSAN_DIR) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The fuzz build is clang's (libFuzzer), with the address and undefined-behaviour sanitizers.
$(FUZZ_DIR)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCARROM_FUZZ=ON -DCARROM_TESTS=OFF -DCARROM_BENCH=OFF -DCARROM_WERROR=ON $(CMAKE_FLAGS)

fuzz: deps $(FUZZ_DIR)/CMakeCache.txt
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: deps $(RELEASE_DIR)/CMakeCache.txt
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	@for b in $(RELEASE_DIR)/bench_*; do echo "== $$b"; ./$$b --benchmark_min_time=0.2 || exit 1; done
	@echo "== scripts/bench-startup"; bash scripts/bench-startup $(RELEASE_DIR)

format: deps
	git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	@bash scripts/check-format

clean:
	rm -rf build
